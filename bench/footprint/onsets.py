"""Records the private sound server's output and prints the moment each sound
starts, for latency-measure.sh:

    /usr/bin/python3 onsets.py FILE

Appends to FILE a line for each time the output turns loud (a peak above
-20 dB in 20 ms) after at least 60 ms of silence: the moment, in seconds
since the epoch, at which the recording took in the first loud 20 ms, less
their length. A server with nothing to play sends nothing at all, which
counts as silence too. Says "recording" on stderr once the recording runs.
"""

import array
import subprocess
import sys
import time

RATE = 22050
CHUNK = RATE // 50

record = subprocess.Popen(
    ["parec", "-d", "velmora.monitor", "--format=s16le", f"--rate={RATE}", "--channels=1",
     "--raw", "--latency-msec=10"],
    stdout=subprocess.PIPE)
quiet = 0
last = time.time()
with open(sys.argv[1], "a", buffering=1) as out:
    print("recording", file=sys.stderr, flush=True)
    while True:
        data = record.stdout.read(CHUNK * 2)
        if len(data) < CHUNK * 2:
            break
        now = time.time()
        if now - last > 3 * CHUNK / RATE:
            quiet = 3
        last = now
        peak = max(abs(s) for s in array.array("h", data))
        if peak > 3276:
            if quiet >= 3:
                print(f"{now - CHUNK / RATE:.6f}", file=out)
            quiet = 0
        elif peak < 328:
            quiet += 1
