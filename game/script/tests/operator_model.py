#!/usr/bin/env python3
"""Independent single-precision model of the script operators, and the writer of the operator test
table (gcOperatorCases.inc). Every step is rounded to float32 as the engine computes it; library
functions are taken in double from the single value and rounded back.

Regenerate after changing the cases:  python3 operator_model.py > gcOperatorCases.inc
"""
import math
import struct

NAN = float("nan")
INF = float("inf")


def f32(x):
    if math.isnan(x) or math.isinf(x):
        return x
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return math.copysign(INF, x)


def add(a, b): return f32(a + b)
def sub(a, b): return f32(a - b)
def mul(a, b): return f32(a * b)


def div(a, b):
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return NAN
        return math.copysign(INF, a) * math.copysign(1.0, b)
    if math.isinf(b) and math.isinf(a):
        return NAN
    return f32(a / b)


def lib(fn, *args):
    try:
        return f32(fn(*args))
    except (ValueError, ZeroDivisionError):
        return NAN


def trunc_i32(x):
    if math.isnan(x):
        return 0
    if x <= -2147483648.0:
        return -2147483648
    if x >= 2147483647.0:
        return 2147483647
    return int(x)  # toward zero


def truth(b): return 1.0 if b else 0.0


def angle_from_to(a, b):
    d = sub(b, a)
    if abs(d) <= 180.0:
        return d
    return sub(d, 360.0) if d >= 0.0 else add(d, 360.0)


def wrap_once(x):
    if x > 180.0:
        return sub(x, 360.0)
    if x < -180.0:
        return add(x, 360.0)
    return x


def unit(x):
    if x <= 0.0:
        return 0.0
    if x >= 1.0:
        return 1.0
    return x


DEG = f32(0.017453292)
RAD = f32(57.29578)


def clamp1(x):
    return -1.0 if x < -1.0 else (1.0 if x > 1.0 else x)


def unary(op, x):
    """Result and the number of operand evaluations (the operand, when present, always once)."""
    table = {
        0: lambda: truth(x == 0.0),
        1: lambda: abs(x),
        2: lambda: lib(math.floor, x),
        3: lambda: lib(math.ceil, x),
        4: lambda: float(trunc_i32(add(x, 0.5)) if not (x < 0.0) else trunc_i32(sub(x, 0.5))),
        5: lambda: lib(math.sqrt, x),
        6: lambda: lib(math.sin, mul(x, DEG)),
        7: lambda: lib(math.cos, mul(x, DEG)),
        8: lambda: add(x, 1.0),
        9: lambda: sub(x, 1.0),
        10: lambda: -x,
        11: lambda: wrap_once(x),
        12: lambda: lib(math.floor, div(x, 3600.0)),
        13: lambda: lib(math.floor, lib(math.fmod, div(x, 60.0), 60.0)),
        14: lambda: lib(math.floor, lib(math.fmod, x, 60.0)),
        15: lambda: truth(math.fmod(trunc_i32(x), 2) == 0),
        16: lambda: mul(lib(math.asin, clamp1(x)), RAD),
        17: lambda: mul(lib(math.acos, clamp1(x)), RAD),
        18: lambda: mul(x, x),
        19: lambda: mul(mul(x, x), x),
        20: lambda: -1.0 if x < 0.0 else 1.0,
    }
    return f32(float(table[op]())) if op in table else 0.0


def binary(op, a, b):
    """Result and how many operands were evaluated."""
    if op == 0:
        return (0.0, 1) if a == 0.0 else (truth(b != 0.0), 2)
    if op == 1:
        return (1.0, 1) if a != 0.0 else (truth(b != 0.0), 2)
    table = {
        2: lambda: truth(a < b),
        3: lambda: truth(a <= b),
        4: lambda: truth(a == b),
        5: lambda: truth(a >= b),
        6: lambda: truth(a > b),
        7: lambda: truth(a != b),
        8: lambda: add(a, b),
        9: lambda: sub(a, b),
        10: lambda: mul(a, b),
        11: lambda: 0.0 if b == 0.0 else div(a, b),
        12: lambda: a if a < b else b,
        13: lambda: a if a > b else b,
        14: lambda: lib(math.pow, a, b),
        15: lambda: 0.0 if b == 0.0 else lib(math.fmod, a, b),
        16: lambda: angle_from_to(a, b),
    }
    if op in table:
        return table[op](), 2
    return 0.0, 1


def trinary(op, flags, x, y, z):
    """Result and how many operands were evaluated."""
    if op == 2:
        lower = x > y if flags & 1 else x >= y
        if not lower:
            return 0.0, 2
        return truth(x < z if flags & 2 else x <= z), 3
    if op == 8:
        return (y if x != 0.0 else z), 2
    if op == 0:
        return (y if x <= y else (z if x >= z else x)), 3
    if op == 1:
        return add(y, mul(x, sub(z, y))), 3
    if op == 3:
        return truth(abs(angle_from_to(x, y)) <= z), 3
    if op == 4:
        return (z if x < y else (y if x > z else x)), 3
    if op == 5:
        t = unit(x)
        return add(mul(t, y), mul(sub(1.0, t), z)), 3
    if op == 6:
        return unit(div(sub(x, y), sub(z, y))), 3
    if op == 7:
        t = unit(x)
        d = angle_from_to(y, z)
        return wrap_once(add(y, mul(sub(1.0, t), d))), 3
    if op == 9:
        if x < y:
            return 0.0, 3
        if x >= z:
            return 1.0, 3
        u = div(sub(x, y), sub(z, y))
        return mul(mul(u, u), sub(3.0, mul(2.0, u))), 3
    if op == 10:
        return add(y, mul(mul(sub(z, y), mul(x, x)), sub(3.0, mul(2.0, x)))), 3
    return 0.0, 0


# Operands: a number, or None for an empty entry (evaluates as 0.0, counted as not evaluated).
UNARY = [
    (0, NAN), (0, 0.0), (0, -0.0), (0, 2.0), (0, None),
    (1, -3.5), (2, -2.5), (2, 2.5), (3, -2.5), (3, 2.1),
    (4, 2.5), (4, -2.5), (4, 0.49999997), (4, NAN), (4, 3e9), (4, -3e9), (4, -0.4),
    (5, 2.0), (5, -1.0), (6, 30.0), (6, 90.0), (7, 60.0), (7, None),
    (8, 1.5), (9, 1.5), (10, 3.0), (10, 0.0),
    (11, 200.0), (11, 600.0), (11, -200.0), (11, 180.0), (11, -180.0), (11, -600.0),
    (12, 3725.0), (13, 3725.0), (14, 3725.0), (12, -3725.0), (13, -3725.0), (14, -3725.0),
    (15, -3.0), (15, -4.0), (15, 2.9), (15, NAN), (15, 3e9), (15, -3e9),
    (16, 0.5), (16, 2.0), (16, -2.0), (17, 0.5), (17, 2.0),
    (18, 3.0), (19, -2.0), (19, 1.1),
    (20, -0.0), (20, NAN), (20, -1e-30), (20, 5.0),
    (21, 5.0), (-1, 5.0),
]

BINARY = [
    (0, 0.0, 1.0), (0, 2.0, 0.0), (0, 2.0, 3.0), (0, NAN, 1.0),
    (1, 1.0, 0.0), (1, 0.0, 0.0), (1, 0.0, NAN), (1, NAN, 0.0),
    (2, 1.0, 2.0), (2, NAN, 1.0), (3, 2.0, 2.0), (3, NAN, 1.0), (4, 2.0, 2.0), (4, NAN, NAN),
    (5, 1.0, 2.0), (5, NAN, 1.0), (6, 3.0, 2.0), (6, NAN, 1.0), (7, 1.0, 1.0), (7, NAN, 1.0),
    (8, 0.1, 0.2), (8, 2.0, None), (9, 0.3, 0.1), (10, 0.1, 3.0),
    (11, 1.0, 3.0), (11, 1.0, 0.0), (11, 1.0, -0.0), (11, 0.0, 0.0),
    (12, 1.0, 2.0), (12, NAN, 2.0), (12, 2.0, NAN), (13, 1.0, 2.0), (13, NAN, 2.0), (13, 2.0, NAN),
    (14, 2.0, 0.5), (14, -8.0, 1.0 / 3.0), (15, 7.5, 2.0), (15, -7.5, 2.0), (15, 5.0, 0.0),
    (16, 170.0, -170.0), (16, -170.0, 170.0), (16, 10.0, 30.0), (16, 0.0, 540.0), (16, 0.0, -190.0),
    (17, 1.0, 2.0), (-3, 1.0, 2.0),
]

TRINARY = [
    (0, 0, 5.0, 0.0, 10.0), (0, 0, -1.0, 0.0, 10.0), (0, 0, 11.0, 0.0, 10.0), (0, 0, 5.0, 10.0, 0.0),
    (0, 0, 5.0, None, 10.0),
    (1, 0, 0.25, 10.0, 20.0), (1, 0, 2.0, 0.0, 1.0), (1, 0, 0.1, 0.3, 0.7),
    (2, 0, 5.0, 5.0, 10.0), (2, 1, 5.0, 5.0, 10.0), (2, 2, 10.0, 5.0, 10.0), (2, 0, 4.0, 5.0, 10.0),
    (2, 3, 7.0, 5.0, 10.0), (2, 0, NAN, 5.0, 10.0),
    (3, 0, 170.0, -170.0, 25.0), (3, 0, 0.0, 90.0, 45.0),
    (4, 0, 11.0, 0.0, 10.0), (4, 0, -1.0, 0.0, 10.0), (4, 0, 5.0, 0.0, 10.0),
    (5, 0, 0.25, 8.0, 4.0), (5, 0, 2.0, 8.0, 4.0), (5, 0, -1.0, 8.0, 4.0), (5, 0, 0.3, 0.1, 0.7),
    (6, 0, 5.0, 0.0, 10.0), (6, 0, 1.0, 2.0, 2.0), (6, 0, 3.0, 2.0, 2.0), (6, 0, 2.0, 2.0, 2.0),
    (6, 0, 15.0, 0.0, 10.0), (6, 0, 0.7, 0.1, 1.3),
    (7, 0, 0.5, 170.0, -170.0), (7, 0, 0.0, 170.0, -170.0), (7, 0, 1.0, 170.0, -170.0),
    (7, 0, 0.3, 10.0, 100.0),
    (8, 0, 1.0, 2.0, 3.0), (8, 0, 0.0, 2.0, 3.0), (8, 0, NAN, 2.0, 3.0),
    (9, 0, 1.0, 2.0, 2.0), (9, 0, 2.0, 2.0, 2.0), (9, 0, 3.0, 2.0, 2.0), (9, 0, 2.5, 2.0, 3.0),
    (9, 0, 0.3, 0.1, 0.9),
    (10, 0, 0.5, 0.0, 10.0), (10, 0, 0.3, 1.0, 2.0), (10, 0, 1.7, -1.0, 3.0),
    (11, 0, 1.0, 2.0, 3.0), (-1, 0, 1.0, 2.0, 3.0),
]


def lit(x):
    if x is None:
        return "kNone"
    if math.isnan(x):
        return "kNaN"
    if math.isinf(x):
        return "kInf" if x > 0 else "-kInf"
    x = f32(x)
    if x == 0.0:
        return "-0.0f" if math.copysign(1.0, x) < 0 else "0.0f"
    return x.hex() + "f"


def val(x):
    return 0.0 if x is None else f32(x)


def present(*xs):
    return sum(1 for x in xs if x is not None)


def main():
    print("// Written by operator_model.py (an independent float32 model); do not edit.")
    print("// {kind, code, flags, {operands}, expected, operand evaluations}")
    for op, x in UNARY:
        r = unary(op, val(x))
        print(f"{{1, {op}, 0, {{{lit(x)}, kNone, kNone}}, {lit(r)}, {present(x)}}},")
    for op, a, b in BINARY:
        r, n = binary(op, val(a), val(b))
        evaluated = present(*(a, b)[:n])
        print(f"{{2, {op}, 0, {{{lit(a)}, {lit(b)}, kNone}}, {lit(r)}, {evaluated}}},")
    for op, flags, x, y, z in TRINARY:
        r, n = trinary(op, flags, val(x), val(y), val(z))
        if op == 8:
            used = (x, y) if val(x) != 0.0 else (x, z)
        else:
            used = (x, y, z)[:n]
        print(f"{{3, {op}, {flags}, {{{lit(x)}, {lit(y)}, {lit(z)}}}, {lit(r)}, {present(*used)}}},")


if __name__ == "__main__":
    main()
