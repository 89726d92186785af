#!/usr/bin/env python3
"""Compiler launcher of the clang builds: [WRAPPER...] CLANG++ ARGS...

The programs keep their texts as code page 932 bytes, and g++ turns every narrow literal into
code page 932 by itself. Clang knows no execution character set but UTF-8, so for each
compile this launcher writes the translation unit out with its includes inlined
(-frewrite-includes, which keeps macros as written and so keeps the diagnostics), turns the
non-ASCII characters of the ordinary narrow literals outside system headers into octal escapes
of their code page 932 bytes (iconv's CP932//TRANSLIT, as g++ uses), and compiles that, through
the wrapper (ccache) when there is one. The dependency file comes from the first step, so
ninja still sees every header. Anything that is not a compile of one source runs unchanged.
"""

import bisect
import os
import re
import subprocess
import sys

# A line marker of the rewritten unit: '# LINE "FILE" FLAGS'; flag 3 is a system header.
MARKER = re.compile(rb'^# \d+ "(?:[^"\\\n]|\\.)*"((?: \d)*)[ \t]*$', re.M)
# On one line: comments, literals (raw ones as a whole) and the identifiers and numbers that
# could otherwise be read as the start of one (prefixes, digit separators). Qt's
# QStringLiteral joins its literal to u"", which makes the whole a UTF-16 literal, as g++
# leaves it: such literals are left alone.
TOKEN = re.compile(
    rb'(?P<utf16>\b(?:QStringLiteral|QT_UNICODE_LITERAL)\s*\(\s*(?:"(?:[^"\\]|\\.)*"\s*)+\))'
    rb'|(?P<comment>//.*|/\*.*?(?:\*/|$))'
    rb'|(?P<raw>(?:u8|[uUL])?R"(?P<delimiter>[^()\\ ]{0,16})\(.*?\)(?P=delimiter)")'
    rb'|(?P<literal>(?P<prefix>u8|[uUL])?(?P<quote>["\'])(?P<body>(?:[^"\'\\]|\\.|(?!(?P=quote))["\'])*)(?P=quote))'
    rb"|(?P<word>\.?[0-9](?:[0-9A-Za-z_.]|'[0-9A-Za-z_]|[eEpP][+-])*|[A-Za-z_][A-Za-z0-9_]*)")
NON_ASCII = re.compile(rb'[\x80-\xff]+')


def to_cp932(runs):
    """The code page 932 bytes of each UTF-8 run, by iconv (newlines never occur in a run)."""
    joined = b'\n'.join(runs) + b'\n'
    result = subprocess.run(['iconv', '-f', 'UTF-8', '-t', 'CP932//TRANSLIT'], input=joined,
                            capture_output=True, check=False)
    if result.returncode != 0:
        sys.exit('clang-cp932: iconv cannot convert a literal to code page 932: '
                 + result.stderr.decode(errors='replace'))
    converted = result.stdout.split(b'\n')[:-1]
    if len(converted) != len(runs):
        sys.exit('clang-cp932: iconv gave back a different number of literals')
    return dict(zip(runs, converted))


def literals_to_escape(line):
    """The spans (start, end) of the ordinary narrow literals of LINE that hold non-ASCII bytes."""
    spans = []
    for token in TOKEN.finditer(line):
        if token.group('literal') and token.group('prefix') is None and not token.group('body').isascii():
            spans.append(token.span('body'))
    return spans


def escape_literals(text):
    """TEXT (a rewritten unit) with its narrow literals' non-ASCII characters in code page 932."""
    markers = [(marker.start(), b'3' in marker.group(1).split()) for marker in MARKER.finditer(text)]
    starts = [start for start, system in markers]
    found = []  # (line start, line end, spans within the line)
    line_end = -1
    for run in NON_ASCII.finditer(text):
        if run.start() < line_end:
            continue  # on a line looked at already
        line_start = text.rfind(b'\n', 0, run.start()) + 1
        line_end = text.find(b'\n', run.end())
        if line_end < 0:
            line_end = len(text)
        before = bisect.bisect_right(starts, line_start) - 1
        if before >= 0 and markers[before][1]:
            continue  # a system header's
        spans = literals_to_escape(text[line_start:line_end])
        if spans:
            found.append((line_start, line_end, spans))
    if not found:
        return text
    runs = sorted({run for start, end, spans in found for first, last in spans
                   for run in NON_ASCII.findall(text[start + first:start + last])})
    cp932 = to_cp932(runs)

    def octal(match):
        return b''.join(b'\\%03o' % byte for byte in cp932[match.group(0)])

    pieces = []
    done = 0
    for start, end, spans in found:
        for first, last in spans:
            pieces.append(text[done:start + first])
            pieces.append(NON_ASCII.sub(octal, text[start + first:start + last]))
            done = start + last
    pieces.append(text[done:])
    return b''.join(pieces)


def split_command(argv):
    """(wrapper, compiler, arguments): the compiler is the first word naming clang."""
    for index, word in enumerate(argv):
        if os.path.basename(word).startswith('clang'):
            return argv[:index], argv[index], argv[index + 1:]
    sys.exit('clang-cp932: no clang compiler in the command: ' + ' '.join(argv))


def without_options(arguments, drop, drop_with_value):
    kept = []
    skip = False
    for word in arguments:
        if skip:
            skip = False
        elif word in drop_with_value:
            skip = True
        elif word not in drop:
            kept.append(word)
    return kept


def main(argv):
    wrapper, compiler, arguments = split_command(argv)
    if '-c' not in arguments or '-o' not in arguments or arguments[-1].startswith('-') \
            or arguments[-2] != '-c':
        os.execvp((wrapper + [compiler])[0], wrapper + [compiler] + arguments)
    source = arguments[-1]
    output = arguments[arguments.index('-o') + 1]
    rewritten = output + '.cp932.cpp'
    options = without_options(arguments[:-2], set(), {'-o'})
    preprocess = [compiler] + options + ['-E', '-frewrite-includes', '-o', rewritten, source]
    status = subprocess.call(preprocess)
    if status != 0:
        return status
    try:
        with open(rewritten, 'rb') as file:
            text = file.read()
        escaped = escape_literals(text)
        if escaped is not text:
            with open(rewritten, 'wb') as file:
                file.write(escaped)
        compile_options = without_options(options, {'-MD', '-MMD'}, {'-MT', '-MF', '-MQ'})
        return subprocess.call(wrapper + [compiler] + compile_options
                               + ['-o', output, '-c', rewritten])
    finally:
        os.remove(rewritten)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
