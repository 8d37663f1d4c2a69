#!/usr/bin/env python3
"""Lists the functions of C++ sources by length, longest first.

Usage: tools/funclen.py [--over N] FILE...

A function is a brace block at namespace or class level whose opening line
(or the lines just before it) holds a parameter list; its length runs from
the line of its name to its closing brace. Good enough for this tree's
clang-formatted sources.
"""
import re
import sys


def strip(line, state):
    """The line without comments and string contents; state: in a block comment."""
    out = []
    i = 0
    while i < len(line):
        if state[0]:
            end = line.find('*/', i)
            if end < 0:
                return ''.join(out)
            state[0] = False
            i = end + 2
            continue
        c = line[i]
        if line.startswith('//', i):
            break
        if line.startswith('/*', i):
            state[0] = True
            i += 2
            continue
        if c in '"\'':
            j = i + 1
            while j < len(line) and line[j] != c:
                j += 2 if line[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def functions(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        lines = f.readlines()
    state = [False]
    depth = 0
    stack = []  # (depth, start line, name) of open function bodies
    header = []  # code lines since the last ; { or } at the current level
    for number, raw in enumerate(lines, 1):
        code = strip(raw, state)
        if code.strip().startswith('#'):
            continue
        for c in code:
            if c == '{':
                text = ' '.join(t for _, t in header)
                named = re.search(r'([~\w:]+(?:<[^>]*>)?|operator\S+)\s*\(', text)
                is_func = (not stack and named and ')' in text
                           and not re.match(r'\s*(namespace|class|struct|enum|union)\b', text)
                           and '=' not in text.split('(')[0])
                if is_func:
                    start = next((n for n, t in header if named.group(1) in t), number)
                    stack.append((depth, start, named.group(1)))
                depth += 1
                header = []
            elif c == '}':
                depth -= 1
                if stack and stack[-1][0] == depth:
                    d, start, name = stack.pop()
                    yield name, start, number - start + 1
                header = []
            elif c == ';' and not stack:
                header = []
        if not stack and code.strip() and '{' not in code and '}' not in code:
            # A macro call at file level (Q_LOGGING_CATEGORY(...)) ends a header.
            if re.match(r'\s*[A-Z][A-Z_0-9]*\(.*\)\s*$', code):
                header = []
            else:
                header.append((number, code))


def main(argv):
    over = 0
    if argv[:1] == ['--over']:
        over = int(argv[1])
        argv = argv[2:]
    found = []
    for path in argv:
        for name, start, length in functions(path):
            found.append((length, f'{path}:{start}', name))
    found.sort(reverse=True)
    for length, where, name in found:
        if length > over:
            print(f'{length:5d}  {where}  {name}')


if __name__ == '__main__':
    main(sys.argv[1:])
