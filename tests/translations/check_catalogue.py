"""Fails when a translatable text of the sources has no translation in a catalogue.

    check_catalogue.py LUPDATE CATALOGUE.ts INCLUDE_FOLDER SOURCE_FOLDER...

Runs lupdate over the SOURCE_FOLDERs (with includes written from INCLUDE_FOLDER) into a copy of the catalogue, so that texts added or changed in
the sources since the catalogue was last brought up to date count too, and then checks every
message of the copy: a finished translation that is not empty, every plural form filled, and the
same place markers (%1, %2, ..., %n) as the source text.
"""

import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

MARKERS = re.compile(r"%(?:n|L?\d+)")


def problems_of(message, context):
    source = message.findtext("source", default="")
    where = f"{context}: {source!r}"
    translation = message.find("translation")
    if translation is None:
        return [f"{where} has no translation"]
    kind = translation.get("type")
    if kind in ("unfinished", "vanished", "obsolete"):
        return [f"{where} is {kind}"]
    if message.get("numerus") == "yes":
        forms = [form.text or "" for form in translation.findall("numerusform")]
        if not forms:
            return [f"{where} has no plural forms"]
    else:
        forms = [translation.text or ""]
    found = []
    wanted = sorted(set(MARKERS.findall(source)))
    for index, form in enumerate(forms):
        if not form.strip():
            found.append(f"{where}: translation {index + 1} is empty")
        elif sorted(set(MARKERS.findall(form))) != wanted:
            found.append(f"{where}: {form!r} has the markers {sorted(set(MARKERS.findall(form)))}"
                         f", the source {wanted}")
    return found


def main():
    lupdate, catalogue, includes, sources = sys.argv[1], Path(sys.argv[2]), sys.argv[3], sys.argv[4:]
    with tempfile.TemporaryDirectory() as folder:
        copy = Path(folder) / catalogue.name
        shutil.copyfile(catalogue, copy)
        subprocess.run([lupdate, "-silent", "-no-obsolete", "-locations", "none", "-I", includes, *sources,
                        "-ts", str(copy)], check=True)
        root = ElementTree.parse(copy).getroot()
    problems = []
    count = 0
    for context in root.iter("context"):
        name = context.findtext("name", default="")
        for message in context.iter("message"):
            count += 1
            problems += problems_of(message, name)
    if count == 0:
        problems.append("the sources have no translatable text: is the folder right?")
    for problem in problems:
        print(f"{catalogue.name}: {problem}")
    print(f"{catalogue.name}: {count} texts, {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
