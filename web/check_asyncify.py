#!/usr/bin/env python3
"""Fails the web build when the viewer's WebAssembly could wait for the browser inside a function
that Asyncify has not instrumented: a page that would stop on a black canvas at run time.

    check_asyncify.py [--never-sleeps NAME]... WASM SYMBOLS IMPORT...

WASM is the linked tarnholm.wasm, SYMBOLS the link's symbol map (--emit-symbol-map: "index:name"
for every function, imports first), each IMPORT an import that sleeps (the link's
ASYNCIFY_IMPORTS and emscripten's own, such as emscripten_sleep). --never-sleeps names a
function that can sleep as it is written but never does as the page sets things up.

Asyncify instruments only the functions the link lists. An instrumented function reads the
Asyncify state after its calls; the others cannot be unwound. The check reads the module as
binaryen's wasm-dis prints it, finds the functions that can reach a sleeping import through
direct calls and through emscripten's invoke_* imports (a call inside a try block or past an
object with a destructor, whose first operand is the table entry called), and fails unless
every such function is instrumented that main reaches through such functions, and every one
whose address the program takes (its entry number is in the data, as in a virtual table, or in
the code other than as an invoke_* operand), since a call through a pointer may reach it.
The functions the list instruments count as ones that can sleep, so a function that calls one
must be instrumented too. A call through a pointer is checked at its target, not at its
caller: the dialog layer's callers of dialog procedures and backend functions are listed by
hand.
"""
import argparse
import re
import subprocess
import sys

FUNC = re.compile(r'^ \(func \$(\S+)')
IMPORT = re.compile(r'^ \(import "[^"]*" "[^"]*" \(func \$fimport\$(\d+)')
ELEM = re.compile(r'^ \(elem \(i32\.const (\d+)\) (.*)\)$')
DATA = re.compile(r'^ \(data \(i32\.const (\d+)\) "(.*)"\)$')
CALL = re.compile(r'\(call \$(\S+)$|\(call \$(\S+)\)')
CONST = re.compile(r'^\s*\(i32\.const (-?\d+)\)')
GLOBAL_SET = re.compile(r'\(global\.set \$(\S+)$')


def unescape(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def data_bytes(text):
    """The bytes of a data segment, from its string as wasm-dis prints it."""
    raw = bytearray()
    i = 0
    while i < len(text):
        if text[i] == '\\':
            if re.match(r'[0-9a-fA-F]{2}', text[i + 1:i + 3]):
                raw.append(int(text[i + 1:i + 3], 16))
                i += 3
                continue
            raw.append(ord({'n': '\n', 't': '\t', 'r': '\r'}.get(text[i + 1], text[i + 1])))
            i += 2
            continue
        raw.append(ord(text[i]))
        i += 1
    return raw


class Module:
    def __init__(self, wat, symbols):
        self.names = {}  # function key ("fimport$3" or "12") -> name
        self.imports = {}  # key -> import name
        self.calls = {}  # key -> set of keys
        self.reads = {}  # key -> set of globals read
        self.first_global_set = {}  # key -> the first global it sets
        self.table = {}  # entry -> key
        self.other_constants = set()  # i32 constants other than invoke_* operands
        self.data = bytearray()
        self.parse(wat, symbols)

    def parse(self, wat, symbols):
        by_index = {}
        for line in symbols.splitlines():
            index, _, name = line.partition(':')
            if index.isdigit():
                by_index[int(index)] = unescape(name)
        imported = 0
        current = None
        invoked = {}  # key -> table entries it calls through invoke_*
        after_invoke = False  # the line before called an invoke_* import
        for line in wat.splitlines():
            if line.startswith(' (import '):
                m = IMPORT.match(line)
                if m:
                    key = 'fimport$' + m.group(1)
                    self.imports[key] = by_index.get(int(m.group(1)), key)
                    self.names[key] = self.imports[key]
                    imported += 1
                continue
            if line.startswith(' (func '):
                m = FUNC.match(line)
                current = m.group(1)
                self.calls[current] = set()
                self.reads[current] = set()
                invoked[current] = set()
                continue
            if line.startswith(' (elem '):
                m = ELEM.match(line)
                for i, name in enumerate(m.group(2).split()):
                    self.table[int(m.group(1)) + i] = name.lstrip('$')
                continue
            if line.startswith(' (data '):
                m = DATA.match(line)
                if m:
                    start = int(m.group(1))
                    raw = data_bytes(m.group(2))
                    if len(self.data) < start + len(raw):
                        self.data.extend(bytes(start + len(raw) - len(self.data)))
                    self.data[start:start + len(raw)] = raw
                continue
            if current is None:
                continue
            if '(global.get $' in line:
                self.reads[current].update(re.findall(r'\(global\.get \$(\S+?)\)', line))
            if current not in self.first_global_set:
                m = GLOBAL_SET.search(line)
                if m:
                    self.first_global_set[current] = m.group(1)
            # An invoke_* import's first operand, on the line after the call, is the table
            # entry it calls.
            operand_of_invoke, after_invoke = after_invoke, False
            m = CALL.search(line)
            if m:
                callee = m.group(1) or m.group(2)
                if self.imports.get(callee, '').startswith('invoke_'):
                    after_invoke = True
                else:
                    self.calls[current].add(callee)
                continue
            m = CONST.match(line)
            if m:
                if operand_of_invoke:
                    invoked[current].add(int(m.group(1)))
                else:
                    self.other_constants.add(int(m.group(1)))
        for key in self.calls:
            self.names[key] = by_index.get(imported + int(key), '$' + key)
            self.calls[key].update(self.table[entry] for entry in invoked[key]
                                   if entry in self.table)

    def state_global(self):
        """The Asyncify state: the global that asyncify_start_unwind sets first."""
        for key in self.calls:
            if self.names[key] == 'asyncify_start_unwind':
                return self.first_global_set.get(key)
        return None

    def address_taken(self):
        """Table entries the program can call through a pointer: their numbers are in the data
        (virtual tables, tables of procedures) or in the code, not only as invoke operands."""
        words = set()
        for i in range(0, len(self.data) - 3, 4):
            words.add(int.from_bytes(self.data[i:i + 4], 'little'))
        taken = set()
        for entry, key in self.table.items():
            if entry in words or entry in self.other_constants:
                taken.add(key)
        return taken


def main():
    parser = argparse.ArgumentParser(description='Checks that Asyncify instruments every '
                                     'function on the way to a wait.')
    parser.add_argument('--never-sleeps', action='append', default=[], metavar='NAME')
    parser.add_argument('wasm', metavar='WASM')
    parser.add_argument('symbols', metavar='SYMBOLS')
    parser.add_argument('imports', nargs='+', metavar='IMPORT')
    args = parser.parse_args()
    never, sleeping = set(args.never_sleeps), set(args.imports)
    wat = subprocess.run(['wasm-dis', args.wasm], check=True, capture_output=True,
                         text=True).stdout
    with open(args.symbols, encoding='utf-8') as f:
        module = Module(wat, f.read())
    state = module.state_global()
    if state is None:
        print('check_asyncify: no asyncify_start_unwind in the module: is it built with Asyncify?',
              file=sys.stderr)
        return 1

    def instrumented(key):
        return state in module.reads.get(key, ())

    def name(key):
        return module.names.get(key, key)

    # The functions that can sleep through direct calls, to a fixed point, from the sleeping
    # imports and the instrumented functions: the list names these because they can sleep,
    # some of them only through a pointer (the dialog layer's).
    sleeps = {key: 'is a sleeping import' for key, n in module.imports.items() if n in sleeping}
    for key in module.calls:
        if instrumented(key):
            sleeps[key] = 'is instrumented'
    changed = True
    while changed:
        changed = False
        for key, callees in module.calls.items():
            if key in sleeps or name(key) in never:
                continue
            why = next((c for c in sorted(callees) if c in sleeps), None)
            if why is not None:
                sleeps[key] = 'calls ' + name(why)
                changed = True

    main_key = next((k for k in module.calls if name(k) in ('main', '__main_argc_argv')), None)
    if main_key is None:
        print('check_asyncify: the module has no main', file=sys.stderr)
        return 1
    missing = {}
    taken = module.address_taken()
    # Down from main, and from every sleeping function the program can call through a pointer.
    todo = [main_key] + [k for k in sleeps if k in taken and k in module.calls]
    for key in todo:
        if not instrumented(key):
            missing[key] = ('main' if key == main_key else
                            'its address is taken, and it ' + sleeps[key])
    seen = set()
    while todo:
        key = todo.pop()
        if key in seen:
            continue
        seen.add(key)
        for callee in module.calls[key]:
            if callee in sleeps and callee in module.calls:
                if not instrumented(callee):
                    missing.setdefault(callee, f'called by {name(key)}, and it {sleeps[callee]}')
                todo.append(callee)
    if missing:
        print('check_asyncify: functions on the way to a wait that Asyncify does not instrument '
              '(add them to the list in web/CMakeLists.txt):', file=sys.stderr)
        for key, why in sorted(missing.items(), key=lambda item: name(item[0])):
            print(f'  {name(key)}: {why}', file=sys.stderr)
        return 1
    count = sum(1 for k in module.calls if instrumented(k))
    print(f'check_asyncify: the {len(seen)} functions on the way from main to a wait are '
          f'instrumented ({count} in all)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
