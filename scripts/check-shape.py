#!/usr/bin/env python3
"""The tree's shape, checked: in src/ and server/ no function over 80 lines, no file over 700 lines, no
dynamic_cast outside src/app/, and no function-local static buffer in the renderer (src/graphics/).

Every finding is printed as path:line: what, and any finding fails the run (exit 1).

How it reads C++: comments, string and character literals (raw strings and JavaScript's template literals
too) and preprocessor lines are blanked first, keeping every line break, so braces and words inside them
count for nothing. A function is a brace whose head, since the last `;` or closed scope, ends like a
definition (its `)` with qualifiers, a trailing return type or a constructor's initialisers), or an EM_JS
body; its length is the count of lines from its opening brace's line to its closing brace's, as a reader
sees it (blank and comment lines included). Lambdas and local classes are part of the function they are in.

A static buffer is a function-local `static` (or `static thread_local`) that is neither `const` nor
`constexpr` and is an array or a standard container or string: scratch memory that outlives the call.
Constants (`static constexpr` scalars, `static const` tables) are fine, and so is a function that does
nothing but hand out its one static (`static T all; return all;`), which is an object of the program's, made
on first use, not scratch memory.

Usage: scripts/check-shape.py [--root DIR] [--function-lines N] [--file-lines N] [FOLDER...]
(folders relative to the root; src and server by default).
"""

import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".h", ".cc", ".hpp", ".mm")
CONTAINERS = re.compile(
    r"\b(vector|array|basic_string|string|wstring|u16string|u32string|deque|list|forward_list|map|multimap|set|"
    r"multiset|unordered_map|unordered_multimap|unordered_set|unordered_multiset|valarray|bitset|queue|stack|"
    r"priority_queue|stringstream|ostringstream|istringstream)\b"
)
IDENTIFIER = re.compile(r"[A-Za-z0-9_]")


def blank(text):
    """Every character but line breaks as a space."""
    return re.sub(r"[^\n]", " ", text)


def raw_string_at(src, i):
    """The end of a raw string literal starting at i (at its R or prefix), or None."""
    m = re.match(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(', src[i : i + 40])
    if not m or (i > 0 and IDENTIFIER.match(src[i - 1])):
        return None
    close = src.find(")" + m.group(1) + '"', i + m.end())
    return len(src) if close < 0 else close + len(m.group(1)) + 2


def is_digit_separator(src, i):
    """Whether the ' at i separates digits (1'000) rather than opening a character literal."""
    j = i
    while j > 0 and IDENTIFIER.match(src[j - 1]):
        j -= 1
    return j < i and src[j].isdigit()


def quoted_end(src, i, quote):
    """The end of the literal opened by quote at i; a plain one ends at its line's end at the latest."""
    n = len(src)
    j = i + 1
    while j < n and src[j] != quote:
        if src[j] == "\\":
            j += 1
        elif src[j] == "\n" and quote != "`":
            break
        j += 1
    return min(j + 1, n)


def directive_end(src, i):
    """The end of the preprocessor line starting at i, with its continuations."""
    n = len(src)
    j = i
    while True:
        k = src.find("\n", j)
        if k < 0:
            return n
        if src[k - 1] == "\\":
            j = k + 1
            continue
        return k


def strip(src):
    """The source with comments, literals and preprocessor lines blanked; line breaks stay where they were."""
    out = []
    i = 0
    n = len(src)
    line_start = True  # only blanks since the last line break
    while i < n:
        c = src[i]
        end = None
        if src.startswith("//", i):
            end = src.find("\n", i)
            end = n if end < 0 else end
        elif src.startswith("/*", i):
            end = src.find("*/", i + 2)
            end = n if end < 0 else end + 2
        elif c in "RuUL" and (end := raw_string_at(src, i)) is not None:
            pass
        elif c == '"' or c == "`" or (c == "'" and not is_digit_separator(src, i)):
            end = quoted_end(src, i, c)
        elif c == "#" and line_start:
            end = directive_end(src, i)
        if end is None:
            out.append(c)
            if c == "\n":
                line_start = True
            elif c not in " \t":
                line_start = False
            i += 1
        else:
            out.append(blank(src[i:end]))
            line_start = False
            i = end
    return "".join(out)


def without_groups(head, open_char, close_char, keep):
    """The head with each outermost group of open_char...close_char replaced by keep."""
    out = []
    depth = 0
    for c in head:
        if c == open_char:
            if depth == 0:
                out.append(keep)
            depth += 1
        elif c == close_char and depth > 0:
            depth -= 1
        elif depth == 0:
            out.append(c)
    return "".join(out)


QUALIFIERS = r"(?:\s|const\b|volatile\b|noexcept\b(?:\(\))?|override\b|final\b|mutable\b|&&?|throw\(\))*"


def brace_kind(head):
    """What the brace after head opens outside any function: a 'fn', a 'scope' or an 'init'."""
    h = " ".join(without_groups(head, "{", "}", "{}").split())
    if re.search(r"\bEM_(?:ASYNC_)?JS\s*\(", h):
        return "fn"
    if "(" in h and not re.search(r"=\s*$", h):
        if re.search(r"\)" + QUALIFIERS + r"$", h):
            return "fn"
        if re.search(r"\)" + QUALIFIERS + r"->\s*[\w:<>,\s\*&]+$", h):
            return "fn"
        # A constructor's initialisers: `) : a_(1), b_{}`.
        if re.search(r"\)\s*:\s*[\w:]+\s*[\(\{].*[\)\}]$", h):
            return "fn"
    if re.search(r"\b(namespace|class|struct|union|enum)\b", h) or h.startswith("extern"):
        return "scope"
    return "init"


def function_name(head):
    h = " ".join(head.split())
    em = re.search(r"\bEM_(?:ASYNC_)?JS\s*\(\s*[^,]*,\s*(\w+)", h)
    if em:
        return "EM_JS " + em.group(1)
    called = re.search(r"(operator\s*\S+?|[\w:~]+)\s*\(", without_groups(h, "<", ">", ""))
    return called.group(1) if called else h[-70:]


class Function:
    def __init__(self, start, end, head):
        self.start = start  # offset of the opening brace
        self.end = end  # offset of the closing brace
        self.head = head


def functions(stripped):
    """The outermost functions of a stripped source, in order."""
    found = []
    stack = []  # (kind, offset, head)
    last = 0  # where the current head began
    for i, c in enumerate(stripped):
        if c == "{":
            inside = any(kind == "fn" for kind, _, _ in stack)
            in_init = stack and stack[-1][0] == "init" and not inside
            kind = "block" if inside else ("init" if in_init else brace_kind(stripped[last:i]))
            stack.append((kind, i, stripped[last:i]))
            if kind != "init":
                last = i + 1
        elif c == "}" and stack:
            kind, start, head = stack.pop()
            if kind == "fn" and not any(k == "fn" for k, _, _ in stack):
                found.append(Function(start, i, head))
            # A brace initialiser stays part of the head around it (a constructor's `b_{2}`, `= {...};`).
            if kind != "init":
                last = i + 1
        elif c == ";" and not (stack and stack[-1][0] == "init"):
            last = i + 1
    return found


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def static_buffers(stripped, fn):
    """(offset, declaration) of each static buffer in a function's body."""
    body = stripped[fn.start : fn.end + 1]
    compact = " ".join(body.split())
    if re.fullmatch(r"\{ static [^;{}=]*?\b(\w+) ?; return \1 ?; \}", compact):
        return []
    found = []
    for m in re.finditer(r"\bstatic\b", body):
        stop = re.search(r"[;={]", body[m.end() :])
        decl = body[m.end() : m.end() + (stop.start() if stop else 0)]
        outer = without_groups(decl, "<", ">", "<>")
        words = set(re.findall(r"\w+", outer))
        if words & {"const", "constexpr"}:
            continue
        if "[" in outer or CONTAINERS.search(decl):
            found.append((fn.start + m.start(), " ".join(decl.split())))
    return found


def check_file(path, shown, rel, limits, report):
    with open(path, encoding="utf-8", errors="replace") as f:
        src = f.read()
    lines = src.count("\n") + (0 if src.endswith("\n") or not src else 1)
    if lines > limits.file_lines:
        report(f"{shown}:1: the file has {lines} lines (at most {limits.file_lines})")
    stripped = strip(src)
    if not rel.startswith("src/app/"):
        cast_lines = sorted({line_of(stripped, m.start()) for m in re.finditer(r"\bdynamic_cast\b", stripped)})
        for line in cast_lines:
            report(f"{shown}:{line}: dynamic_cast outside src/app/")
    for fn in functions(stripped):
        first = line_of(stripped, fn.start)
        length = line_of(stripped, fn.end) - first + 1
        if length > limits.function_lines:
            report(
                f"{shown}:{first}: {function_name(fn.head)}: {length} lines (at most {limits.function_lines})"
            )
        if rel.startswith("src/graphics/"):
            for offset, decl in static_buffers(stripped, fn):
                report(f"{shown}:{line_of(stripped, offset)}: a function-local static buffer: static {decl}")


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Checks the shape of the tree's C++.")
    parser.add_argument("--root", default=os.path.dirname(here), help="the tree's top folder")
    parser.add_argument("--function-lines", type=int, default=80)
    parser.add_argument("--file-lines", type=int, default=700)
    parser.add_argument("folders", nargs="*", default=["src", "server"])
    limits = parser.parse_args(argv)
    root = os.path.abspath(limits.root)
    findings = []
    for folder in limits.folders:
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            print(f"{folder}: no such folder under {root}", file=sys.stderr)
            return 2
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_ENDINGS):
                    path = os.path.join(dirpath, name)
                    rel = os.path.relpath(path, root).replace(os.sep, "/")
                    check_file(path, rel, rel, limits, findings.append)
    for finding in findings:
        print(finding)
    if findings:
        print(f"{len(findings)} finding(s) in the shape of the tree", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
