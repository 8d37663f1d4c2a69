#ifndef FINDBENCH_H
#define FINDBENCH_H

// The window benchmark's figures of find in results: the first find and the
// next in a long result (the copy of the view's text in slices), and the
// steps of a find over a few very long lines full of hits. Main thread.
namespace FindBench {

// A result of hits lines: each find's time to the match and its longest
// stall, first and again, plain and by expression, both ways.
void firstFind(int hits);
// Three long lines of hitsPerLine hits each: the time of twenty steps each
// way, plain, by expression and through the kana fold.
void longLines(int hitsPerLine);

} // namespace FindBench

#endif
