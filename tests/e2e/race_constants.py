"""The race's numbers as the program has them, read from
src/toolkit/race_constants.h, so that the end-to-end tests cannot disagree
with the code about a rule: each `inline constexpr <type> kCarCount = ...;`
becomes CAR_COUNT here, worked out over the numbers above it."""

import ast
import operator
import pathlib
import re

HEADER = pathlib.Path(__file__).resolve().parents[2] / "src" / "toolkit" / "race_constants.h"
_DEFINITION = re.compile(r"^inline constexpr [\w:]+ k(\w+) = ([^;]+);", re.MULTILINE)
_OPERATORS = {ast.Add: operator.add, ast.Sub: operator.sub, ast.Mult: operator.mul, ast.Div: operator.floordiv}


def _python_name(camel):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", camel).upper()


def _value(node, known):
    """Whole-number arithmetic over integers and the names read so far."""
    if isinstance(node, ast.Constant) and isinstance(node.value, int):
        return node.value
    if isinstance(node, ast.Name) and node.id.startswith("k"):
        return known[_python_name(node.id[1:])]
    if isinstance(node, ast.BinOp) and type(node.op) in _OPERATORS:
        return _OPERATORS[type(node.op)](_value(node.left, known), _value(node.right, known))
    raise ValueError(f"{HEADER.name}: {ast.dump(node)} is no whole-number arithmetic")


def _read():
    known = {}
    for name, expression in _DEFINITION.findall(HEADER.read_text(encoding="utf-8")):
        tree = ast.parse(expression.replace("'", ""), mode="eval")
        known[_python_name(name)] = _value(tree.body, known)
    return known


globals().update(_read())
