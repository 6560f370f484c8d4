"""Runs a test program on a system that refuses one step of its namespaces (the stand-in
RefusedNamespaces.c, through LD_PRELOAD) and checks what its user sees: the program names the
failed call and the system's reason once, at its start, with what to enable; the tests that
need the namespaces fail with that message; the others pass. Root needs no user namespace, so
for root a refused id map costs nothing.

Usage: refused_namespaces.py TEST_PROGRAM STAND_IN_LIBRARY STEP
"""
import json
import os
import subprocess
import sys
import tempfile

# Per refused step: what the program must name.
NAMED = {
    "unshare": [
        "unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET): Operation not permitted",
        "without a user namespace (root only): unshare(CLONE_NEWNS | CLONE_NEWNET): Operation not permitted",
    ],
    "uid_map": ["writing /proc/self/uid_map: Operation not permitted"],
    "loopback": ['ioctl(SIOCSIFFLAGS, "lo" up): Operation not permitted'],
}
HEADLINE = "This test program could not make the namespaces it runs in"
ADVICE = ["kernel.unprivileged_userns_clone=1", "user.max_user_namespaces", "kernel.apparmor_restrict_unprivileged_userns=0",
          "run the tests as root"]
# The program's tests that need its namespaces.
NEEDING = ("PrivateNamespaces.", "ChildProcesses.")


def may_make_namespaces_without_a_user_namespace():
    """CAP_SYS_ADMIN in the current user namespace: what unshare(CLONE_NEWNS | CLONE_NEWNET) asks."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("CapEff:"):
                return (int(line.split()[1], 16) >> 21) & 1 == 1
    raise RuntimeError("no CapEff in /proc/self/status")


def main():
    program, stand_in, step = sys.argv[1:4]
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "report.json")
        environment = dict(os.environ, LD_PRELOAD=stand_in, ZELTH_REFUSE=step)
        # Under AddressSanitizer (scripts/sanitize.sh) the stand-in comes before the sanitizer's
        # run-time, which it would refuse; the stand-in takes over no call the sanitizer owns.
        asan_options = os.environ.get("ASAN_OPTIONS", "")
        environment["ASAN_OPTIONS"] = (asan_options + ":" if asan_options else "") + "verify_asan_link_order=0"
        run = subprocess.run([program, "--gtest_output=json:" + report], env=environment, capture_output=True, text=True)
        print(run.stderr, end="")
        if not os.path.exists(report):
            sys.exit("the program wrote no report (exit status %d)" % run.returncode)
        with open(report) as f:
            results = json.load(f)

    tests = {}
    for suite in results["testsuites"]:
        for test in suite["testsuite"]:
            text = "\n".join(failure["failure"] for failure in test.get("failures", []))
            tests[suite["name"] + "." + test["name"]] = (test.get("result"), text)
    needing = {name: outcome for name, outcome in tests.items() if name.startswith(NEEDING)}
    others = {name: outcome for name, outcome in tests.items() if not name.startswith(NEEDING)}
    if not needing or not others:
        problems.append("the program has no tests of one kind: %s" % sorted(tests))

    recovers = step == "uid_map" and may_make_namespaces_without_a_user_namespace()
    if recovers:
        # Root's way without a user namespace: nothing to report, everything runs.
        if HEADLINE in run.stderr:
            problems.append("root could make its namespaces without a user namespace, yet the program reports a failure")
        for name, (result, failure) in tests.items():
            if failure or result != "COMPLETED":
                problems.append("%s did not pass: %s" % (name, failure))
    else:
        if run.stderr.count(HEADLINE) != 1:
            problems.append("the program says %d times (not once) that it has no namespaces" % run.stderr.count(HEADLINE))
        for text in NAMED[step] + ADVICE:
            if text not in run.stderr:
                problems.append("the program's start does not name: " + text)
        for name, (result, failure) in needing.items():
            if result != "COMPLETED" or not all(text in failure for text in NAMED[step]):
                problems.append("%s did not fail with the cause: %s" % (name, failure or "(passed)"))
        for name, (result, failure) in others.items():
            if failure or result != "COMPLETED":
                problems.append("%s, which needs no namespaces, did not pass: %s" % (name, failure))

    for problem in problems:
        print("FAILED: " + problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
