#!/usr/bin/env python3
"""The statement list as a plain Python script would write it: one of the
contenders that bench/run times against korvelix.

    filter_list.py INTERFACE COUNT
"""
import os
import sys

name = os.fsencode(sys.argv[1])
count = int(sys.argv[2])
out = sys.stdout.buffer
out.write(b"; Creating %d filters for interface %s\r\n" % (count, name))
for number in range(1000, 1000 + count):
    out.write(b"FILTER %s PERMIT OUT * * *:%d\r\n" % (name, number))
