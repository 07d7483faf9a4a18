"""Writes the cells of a dump (one JSON array per row; {"sheet": name} starts a worksheet)
with openpyxl in write-only mode and prints the seconds spent in openpyxl alone: wall-clock
time, then processor time."""
import json
import sys
import time

from openpyxl import Workbook

source, target = sys.argv[1], sys.argv[2]
spent = 0.0
spent_cpu = 0.0
book = Workbook(write_only=True)
sheet = None
batch = []


def timed(work):
    global spent, spent_cpu
    started, started_cpu = time.perf_counter(), time.process_time()
    result = work()
    spent += time.perf_counter() - started
    spent_cpu += time.process_time() - started_cpu
    return result


def append_batch():
    for row in batch:
        sheet.append(row)


def flush():
    timed(append_batch)
    batch.clear()


with open(source, encoding="utf-8") as lines:
    for line in lines:
        item = json.loads(line)
        if isinstance(item, dict):
            if sheet is not None:
                flush()
            sheet = timed(lambda: book.create_sheet(item["sheet"]))
        else:
            batch.append(item)
            if len(batch) >= 1000:
                flush()
if sheet is not None:
    flush()
timed(lambda: book.save(target))
print(f"{spent:.3f} {spent_cpu:.3f}")
