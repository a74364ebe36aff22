// Planning a scroll as a move of kept pixels (see planScrollMove in Compositor.h).
//
// A pixel p that stays in sight after the content moved by d shows in the new picture what the
// kept picture showed at p - d when: every step that touches p is content of the scroll view drawn
// exactly as before, translated by d (same view, bitmap, opacity and clips, in the same order); one
// of them, or the scroll view's own one-coloured background, hides what lies under it (so the steps
// that stay in place do not show); and nothing over the area touches p or p - d. Every pixel for
// which one of these is not known is drawn again: the newly shown strip, the boxes of the steps
// that changed otherwise (where they were, where they are, and where their old pixels were moved
// to) and the boxes of what lies over the area (and where pixels from under them were moved to).

#include "platform/ui/Compositor.h"

#include <algorithm>
#include <cmath>

namespace platform::compositor
{
namespace
{

using Box = std::array<int, 4>;

bool isEmpty(const Box& b)
{
    return b[2] <= b[0] || b[3] <= b[1];
}

Box boxOf(const int b[4])
{
    return {b[0], b[1], b[2], b[3]};
}

Box intersect(const Box& a, const Box& b)
{
    return {std::max(a[0], b[0]), std::max(a[1], b[1]), std::min(a[2], b[2]), std::min(a[3], b[3])};
}

Box shifted(const Box& b, int dx, int dy)
{
    return {b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy};
}

long long pixelCount(const Box& b)
{
    return isEmpty(b) ? 0 : (long long)(b[2] - b[0]) * (b[3] - b[1]);
}

// Whole within a millionth of a pixel: the value, else nothing.
bool whole(double v, int& out)
{
    const double r = std::round(v);
    if (std::fabs(v - r) > 1e-6 || std::fabs(r) > 1e8)
        return false;
    out = int(r);
    return true;
}

bool sameLinear(const DrawnView& a, const DrawnView& b)
{
    return a.matrix[0] == b.matrix[0] && a.matrix[1] == b.matrix[1] && a.matrix[2] == b.matrix[2] &&
           a.matrix[3] == b.matrix[3];
}

bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-6;
}

// now draws what old drew, moved by (dx, dy) pixels.
bool movedBy(const DrawnView& old, const DrawnView& now, int dx, int dy)
{
    if (old.view != now.view || !sameLinear(old, now) || !near(now.matrix[4] - old.matrix[4], dx) ||
        !near(now.matrix[5] - old.matrix[5], dy) || !std::equal(old.bounds, old.bounds + 4, now.bounds) ||
        old.opacity != now.opacity || old.glFrame != now.glFrame || old.glSerial != now.glSerial ||
        old.glOpaque != now.glOpaque || old.contents != now.contents || old.clips != now.clips ||
        old.depth != now.depth || old.scrolls != now.scrolls)
        return false;
    const double shift[4] = {double(dx), double(dy), double(dx), double(dy)};
    for (int i = 0; i < 4; ++i)
        if (old.local[i] + shift[i] != now.local[i] && !near(old.local[i] + shift[i], now.local[i]))
            return false;
    return true;
}

// The end of the subtree whose root step is at i.
std::size_t subtreeEnd(const std::vector<DrawnView>& steps, std::size_t i)
{
    std::size_t end = i + 1;
    while (end < steps.size() && steps[end].depth > steps[i].depth)
        ++end;
    return end;
}

// How many pixels of target the boxes together cover.
long long unionCount(const std::vector<Box>& boxes, const Box& target)
{
    if (isEmpty(target))
        return 0;
    // Row bands between the boxes' edges; in each, the width that the boxes spanning it cover.
    static thread_local std::vector<int> ys;
    ys.assign({target[1], target[3]});
    for (const Box& b : boxes)
    {
        if (b[1] > target[1] && b[1] < target[3])
            ys.push_back(b[1]);
        if (b[3] > target[1] && b[3] < target[3])
            ys.push_back(b[3]);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    static thread_local std::vector<std::pair<int, int>> spans;
    long long covered = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k)
    {
        const int y0 = ys[k], y1 = ys[k + 1];
        spans.clear();
        for (const Box& b : boxes)
            if (b[1] <= y0 && b[3] >= y1 && b[2] > b[0])
                spans.emplace_back(b[0], b[2]);
        std::sort(spans.begin(), spans.end());
        long long width = 0;
        int x = target[0]; // covered up to here
        for (const auto& [from, to] : spans)
        {
            const int x0 = std::max(from, x), x1 = std::min(to, target[2]);
            if (x1 > x0)
                width += x1 - x0, x = x1;
        }
        covered += width * (y1 - y0);
    }
    return covered;
}

// Whether the boxes together cover all of target.
bool covers(const std::vector<Box>& boxes, const Box& target)
{
    return unionCount(boxes, target) == pixelCount(target);
}

} // namespace

bool planScrollMove(const std::vector<DrawnView>& old, const std::vector<DrawnView>& now, ScrollMove& move)
{
    move.moved = false;
    move.painted.clear();
    // The one scroll view whose content moved: same place and scale, another translation.
    std::size_t si = now.size(), so = old.size();
    for (std::size_t i = 0; i < now.size(); ++i)
    {
        if (!now[i].scrolls)
            continue;
        for (std::size_t j = 0; j < old.size(); ++j)
            if (old[j].view == now[i].view && old[j].scrolls)
            {
                if (sameLinear(old[j], now[i]) && old[j].matrix[4] == now[i].matrix[4] &&
                    old[j].matrix[5] == now[i].matrix[5])
                    break; // did not move
                if (si != now.size())
                    return false; // two scroll views moved
                si = i, so = j;
                break;
            }
    }
    if (si == now.size())
        return false;
    const DrawnView& s = now[si];
    const DrawnView& sOld = old[so];
    // Only an upright, unrotated scroll view that clips to its bounds at whole pixels, entirely in
    // its ancestors' clips (none of which cuts a pixel), with the same drawing of its own as before.
    const double* m = s.matrix;
    if (!s.clips || !sOld.clips || !s.clipWhole || !sOld.clipWhole || m[1] != 0 || m[2] != 0 || m[0] <= 0 ||
        m[3] <= 0 || !sameLinear(s, sOld) || s.glOpaque != sOld.glOpaque || s.bounds[2] != sOld.bounds[2] ||
        s.bounds[3] != sOld.bounds[3] || s.contents != sOld.contents || s.opacity != sOld.opacity ||
        s.glFrame != sOld.glFrame || s.glSerial != sOld.glSerial || s.depth != sOld.depth ||
        !std::equal(s.clip, s.clip + 4, sOld.clip) || !std::equal(s.box, s.box + 4, sOld.box))
        return false;
    int dx = 0, dy = 0;
    if (!whole(m[4] - sOld.matrix[4], dx) || !whole(m[5] - sOld.matrix[5], dy) || (dx == 0 && dy == 0))
        return false;
    Box area;
    if (!whole(m[0] * s.bounds[0] + m[4], area[0]) || !whole(m[3] * s.bounds[1] + m[5], area[1]) ||
        !whole(m[0] * (s.bounds[0] + s.bounds[2]) + m[4], area[2]) ||
        !whole(m[3] * (s.bounds[1] + s.bounds[3]) + m[5], area[3]) || isEmpty(area))
        return false;
    for (int k = 0; k < 4; ++k)
        if (s.clip[k] != area[k])
            return false;
    const Box kept = intersect(area, shifted(area, dx, dy)); // where moved pixels land
    if (isEmpty(kept))
        return false; // moved further than the area: nothing to keep
    const std::size_t sEnd = subtreeEnd(now, si), soEnd = subtreeEnd(old, so);
    for (std::size_t i = si + 1; i < sEnd; ++i)
        if (now[i].scrolls)
            return false; // a scroll view in the content: its clips are its own
    for (std::size_t j = so + 1; j < soEnd; ++j)
        if (old[j].scrolls)
            return false;

    std::vector<Box>& painted = move.painted;
    // A box inside one already listed adds nothing (a view's subviews often have its box).
    auto paint = [&](const Box& b)
    {
        if (isEmpty(b))
            return;
        for (const Box& p : painted)
            if (p[0] <= b[0] && p[1] <= b[1] && p[2] >= b[2] && p[3] >= b[3])
                return;
        painted.push_back(b);
    };
    // What changed otherwise: where it is, where its old pixels were moved to and, for what stays
    // in place, where it was (old content lies in the area: what of it is not moved over is the
    // newly shown strip).
    auto changed = [&](const DrawnView* was, const DrawnView* is, bool content)
    {
        if (was)
        {
            if (!content)
                paint(boxOf(was->box));
            paint(intersect(shifted(boxOf(was->box), dx, dy), kept));
        }
        if (is)
            paint(boxOf(is->box));
    };
    // The newly shown strips.
    if (dy > 0)
        paint({area[0], area[1], area[2], kept[1]});
    else if (dy < 0)
        paint({area[0], kept[3], area[2], area[3]});
    if (dx > 0)
        paint({area[0], area[1], kept[0], area[3]});
    else if (dx < 0)
        paint({kept[2], area[1], area[2], area[3]});

    // The content: each step found among the old content and drawn the same way moved; in the old
    // order (a step drawn before one it used to follow is drawn again).
    // Kept per thread, so that a steady scroll allocates nothing.
    static thread_local std::vector<char> used;
    static thread_local std::vector<Box> hiding;
    used.assign(soEnd - so, 0);
    hiding.clear();
    std::size_t lastOld = so;
    bool any = false;
    for (std::size_t i = si + 1; i < sEnd; ++i)
    {
        const DrawnView& n = now[i];
        std::size_t found = soEnd;
        for (std::size_t j = so + 1; j < soEnd; ++j)
            if (!used[j - so] && old[j].view == n.view)
            {
                found = j;
                break;
            }
        if (found == soEnd)
        {
            changed(nullptr, &n, true);
            continue;
        }
        used[found - so] = 1;
        if (!movedBy(old[found], n, dx, dy) || (any && found < lastOld))
        {
            changed(&old[found], &n, true);
            continue;
        }
        any = true;
        lastOld = found;
        if (n.cover)
            hiding.push_back(intersect(boxOf(n.coverBox), kept));
    }
    for (std::size_t j = so + 1; j < soEnd; ++j)
        if (!used[j - so])
            changed(&old[j], nullptr, true);

    // The rest of the picture, step by step in order: before the scroll view and after its
    // content. What lies over the area is drawn again where it is and where pixels from under it
    // were moved to.
    auto compare = [&](std::size_t o0, std::size_t o1, std::size_t n0, std::size_t n1)
    {
        for (std::size_t k = 0; k < std::max(o1 - o0, n1 - n0); ++k)
        {
            const DrawnView* was = o0 + k < o1 ? &old[o0 + k] : nullptr;
            const DrawnView* is = n0 + k < n1 ? &now[n0 + k] : nullptr;
            if (!was || !is || !was->sameDrawing(*is))
                changed(was, is, false);
        }
    };
    compare(0, so, 0, si);
    compare(soEnd, old.size(), sEnd, now.size());
    for (std::size_t i = sEnd; i < now.size(); ++i)
    {
        const Box b = intersect(boxOf(now[i].box), area);
        if (isEmpty(b))
            continue;
        paint(b);
        paint(intersect(shifted(b, dx, dy), kept));
    }

    // The moved pixels must not show what stays in place under the content; those drawn again
    // need not hide it.
    const bool backgroundHides = s.cover && s.uniform && s.coverBox[0] == area[0] &&
                                 s.coverBox[1] == area[1] && s.coverBox[2] == area[2] &&
                                 s.coverBox[3] == area[3];
    if (!backgroundHides)
        hiding.insert(hiding.end(), painted.begin(), painted.end());
    if (!backgroundHides && !covers(hiding, kept))
        return false;
    // Worth it only while most of the area is moved rather than drawn.
    if (unionCount(painted, area) * 4 > pixelCount(area) * 3)
        return false;
    move.moved = true;
    move.dx = dx;
    move.dy = dy;
    move.area = area;
    return true;
}

} // namespace platform::compositor
