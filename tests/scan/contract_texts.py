"""The importer of the delivery contract is printed word for word in the
texts an integrator reads: docs/using.md (English) and the package's
LEESMIJ.txt (Dutch), each between the lines "<!-- importer -->" and
"<!-- /importer -->". This check reads the block out of each text and
finds the same ten lines as IMPORTER, the importer that delivery_e2e.py
runs (its lines are numbered there in the same way).
Usage: contract_texts.py SOURCE_DIR"""

import os
import sys

IMPORTER = """\
 1  mine := the till's last booked delivery number ("0" the first time)
 2  repeat at most 20 times:
 3    run scan.exe DOWNLOAD.TXT /GELEVERD:<mine> in the working folder and wait
 4    read LastError, Levering (and the messages key, below) from [Scanner] of scan.ini
 5    if there are messages: show Scan_error.txt to a person
 6    if LastError = 0: stop - the scanner is empty and everything is booked
 7    if LastError < 0: log it; stop - nothing to import now, try again later
 8    if Levering is missing or equals mine: alarm "scan.exe too old or did not run"; stop
 9    in ONE transaction of the till's database: import the lines of DOWNLOAD.TXT, mine := Levering
10  alarm "the scanner keeps filling: run again later"
""".splitlines()


def importer_block(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start = text.index("<!-- importer -->\n") + len("<!-- importer -->\n")
    end = text.index("<!-- /importer -->", start)
    assert text.count("<!-- importer -->") == 1, "%s: more than one importer block" % path
    return [line for line in text[start:end].splitlines() if not line.startswith("```")]


def main(source):
    for name in ("docs/using.md", "package/LEESMIJ.txt"):
        block = importer_block(os.path.join(source, name))
        assert block == IMPORTER, "%s: the importer block differs:\n%s" % (name, "\n".join(block))
        print("ok: %s holds the importer word for word" % name)


if __name__ == "__main__":
    main(sys.argv[1])
