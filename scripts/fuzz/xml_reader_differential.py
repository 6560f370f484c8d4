#!/usr/bin/env python3
"""Reads random XML texts made of the pieces that mislead readers (markup in comments, CDATA,
quotes, instructions and unknown entities, unclosed and stray tags, deep runs of elements) with
Debian's JUCE reader and with this build's mended one, and stops at the first text where they
differ: the mended reader with the nesting limit must give Debian's tree with the children of
the document element that nest deeper removed (and the first of each repeated attribute), the
same error, and that many children left out. Texts that Debian's reader never returns from, or
that crash it, are passed over, and so are those with a reference to no Unicode character (the
mended reader reads it as U+FFFD, Debian's as bytes that are no UTF-8). No text holds a
hexadecimal character reference: where one ends an unknown entity's span, Debian's reader reads
past the end of the span's text.

    xml_reader_differential.py DEBIAN_DUMP MENDED_DUMP SECONDS [SEED]
"""
import random
import subprocess
import sys
import time

LIMIT = 32

PIECES = [
    "<a>", "</a>", "<b/>", "<a x=\"1\">", "<a x='/>'>", "</b>", "<c\t>", "</c >", "< a>", "</",
    "<!---->", "<!-- </a> -->", "<!--", "-->", "<?p?>", "<?p </a> ?>", "<?", "?>",
    "<![CDATA[</a>]]>", "<![CDATA[", "]]>", "<!x>", "<!DOCTYPE",
    "&amp;", "&lt;", "&#65;", "&#0;", "&#1114111;", "&u;", "&", ";", "&<a>", "&<b/>",
    "&<!---->", "&<?p?>", "&<!--", "x&y</a>;", "x&y<b>;",
    "t", "text", " ", "\t", "\r\n", "\n", "\"", "'", "=", "<", ">", "/", "/>",
    "<n x=<!---->v>", "<n x=", "v>", "<n x y>", "<n x=\"1\" x=\"2\">",
]


def random_run(rng, n):
    return "".join(rng.choice(PIECES) for _ in range(n))


def deep(rng, levels):
    opening = rng.choice(["<a>", "<a x=\"1\">", "<a\n>", "<a><!-- -->", "<a><?p?>", "<a>t"])
    closing = rng.choice(["</a>", "</a >", "</z>"])
    return opening * levels + random_run(rng, rng.randint(0, 6)) + closing * rng.randint(0, levels + 2)


def make_text(rng):
    parts = ["<all>"]
    for _ in range(rng.randint(1, 4)):
        kind = rng.random()
        if kind < 0.4:
            parts.append("<e>" + deep(rng, rng.choice([LIMIT - 3, LIMIT - 2, LIMIT - 1, LIMIT, LIMIT + 1, LIMIT + 8, 300])) + "</e>")
        elif kind < 0.5:
            parts.append("&" + deep(rng, rng.choice([LIMIT - 2, LIMIT - 1, LIMIT, LIMIT + 5])).replace(";", "") + ";")
        else:
            parts.append("<e>" + random_run(rng, rng.randint(1, 12)) + "</e>")
        parts.append(random_run(rng, rng.randint(0, 4)))
    parts.append("<last/></all>")
    text = "".join(parts)
    if rng.random() < 0.3:  # mutate
        chars = list(text)
        for _ in range(rng.randint(1, 4)):
            i = rng.randrange(len(chars) + 1)
            chars.insert(i, rng.choice(PIECES))
        text = "".join(chars)
    return text


def refers_to_no_character(text):
    """Whether a decimal reference in the text, read as JUCE reads one (any character up to ';',
    twelve at most, counts as a digit), names no Unicode character: Debian's reader turns it into
    bytes that are no UTF-8, the mended one into U+FFFD."""
    at = text.find("&#")
    while at >= 0:
        code = 0
        for c in text[at + 2:at + 14]:
            if c == ";":
                break
            code = code * 10 + ord(c) - ord("0")
        if not (0 <= code <= 0x10FFFF) or 0xD800 <= code <= 0xDFFF:
            return True
        at = text.find("&#", at + 2)
    return False


def run(program, limit, texts, env=None):
    data = b"\0".join(t.encode() for t in texts)
    out = subprocess.run([program, str(limit)], input=data, stdout=subprocess.PIPE, env=env, check=True).stdout
    results = out.split(b"\0")[:-1]
    assert len(results) == len(texts), (len(results), len(texts))
    return [r.decode("utf-8", "replace") for r in results]


def main():
    debian, mended, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else int(time.time())
    rng = random.Random(seed)
    print(f"seed {seed}", flush=True)
    end = time.time() + seconds
    compared = passed_over = 0
    while time.time() < end:
        texts = [make_text(rng) for _ in range(300)]
        expected = run(debian, 0, texts, env={"FORK_EACH": "1", "EXPECTED_LIMIT": str(LIMIT)})
        try:
            limited = run(mended, LIMIT, texts)
        except subprocess.CalledProcessError:
            for text in texts:  # the one that stopped it, with the sanitizer's report
                if subprocess.run([mended, str(LIMIT)], input=text.encode()).returncode != 0:
                    print(f"the mended reader stopped on: {text!r}")
                    return 1
            raise
        for text, want, got in zip(texts, expected, limited):
            if want.startswith("killed|") or refers_to_no_character(text):
                passed_over += 1
                continue
            compared += 1
            if want != got:
                print(f"differ after {compared} texts\ntext: {text!r}\nDebian: {want}\nmended: {got}")
                return 1
    print(f"{compared} texts read alike; {passed_over} passed over (Debian's reader did not return)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
