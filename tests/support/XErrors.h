#pragma once

#include <memory>
#include <vector>

struct _XDisplay; // Xlib's Display, without Xlib's macros (None, Bool) that break GoogleTest's headers

/** Every test program notes the X errors it gets and goes on, as a host does: inside a plug-in
    JUCE sets no X error handler, so the host's decides, and a DAW's does not end the process.
    (The window manager destroys frame windows while JUCE walks up the window tree from its own
    window, say.) Xlib's default handler, which ends the process, is replaced before main; JUCE
    sets its own only in an application of its own, which no test program is. */
namespace x_errors
{
/** How many X errors no trap caught since the program started; each one was written to stderr. */
int Stray();

/** For a test that checks its own requests: catches the errors of the requests made on
    `display` while the trap lives, in place of noting them as stray. */
class Trap
{
public:
    explicit Trap (_XDisplay* display);
    ~Trap();

    Trap (const Trap&) = delete;
    Trap& operator= (const Trap&) = delete;

    /** The error codes (BadWindow, ...) caught so far, once the server has answered every
        request made before the call. */
    std::vector<int> Codes();

    struct State;

private:
    std::unique_ptr<State> state;
};
} // namespace x_errors
