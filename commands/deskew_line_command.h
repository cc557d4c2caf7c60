// Straightening the current page along a line the user drew: the angle rule
// (the arc tangent of the line's slope in radians times 57, then brought
// into -45 .. 45 degrees), the question (message 136), the refusals of a
// horizontal or vertical line (199) and of a page below 100 dpi (164), and
// the turn through the deskew library as one image undo step.
#pragma once

class IPageCommandHost;

enum class DeskewLineOutcome {
    Refused,    // nothing to straighten, or a page the library does not take
    Cancelled,  // the user said no
    Done,       // the page was turned, or the library said why not
};

// Degrees: atan(dy / dx) in radians times 57 (dx not 0; y grows downward).
float DeskewLineAngle(int dx, int dy);
// The first rule that matches: 0 .. 45 gives -a, 46 .. 90 gives 90 - a,
// -45 .. 0 gives -a, -90 .. -46 gives -(a + 90); a value strictly between 45
// and 46 or between -46 and -45 stays as it is.
float NormaliseDeskewAngle(float a);

class CDeskewLineCommand {
public:
    explicit CDeskewLineCommand(IPageCommandHost& host) : m_host(host) {}
    CDeskewLineCommand(const CDeskewLineCommand&) = delete;
    CDeskewLineCommand& operator=(const CDeskewLineCommand&) = delete;

    // The line runs dx, dy pixels from its start to its end.
    DeskewLineOutcome Run(int dx, int dy);

private:
    IPageCommandHost& m_host;
};
