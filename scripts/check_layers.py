#!/usr/bin/env python3
"""Fails when an include runs against the layers: a folder includes only itself and the folders
after it in ORDER; only app/ and the backends (engine subfolders named after their library)
include a backend or its library. tests/ and bench/ may include anything."""
import pathlib, re, sys

ORDER = "app content ai races hud cameras economy services vehicle engine".split()
EXEMPT = {"tests", "bench", "build", "data", "scripts"}  # and hidden folders
BACKEND = re.compile(r"^engine/(?:.+/)?(?:bullet|gles|sdl|openal|sqlite|headless)/")
# Bullet, SDL, OpenGL (ES) and EGL, OpenAL, SQLite.
LIBRARY = re.compile(r"^(?:bt\w*\.h|Bullet|LinearMath/|SDL|GLES|GL/|EGL/|AL/|sqlite3)")
# The sound preview still opens its own audio device; remove once app/ hands it one.
KNOWN = {("content/sounds/play_clip_command.cpp", "engine/openal/openal_audio.h")}

root = pathlib.Path(__file__).resolve().parent.parent
faults = []
folders = [d for d in root.iterdir() if d.is_dir() and d.name not in EXEMPT and d.name[0] != "."]
for folder in sorted(folders):
    for path in sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp")):
        src, top = path.relative_to(root).as_posix(), folder.name
        if top not in ORDER:
            faults.append(f"{src}: {top}/ has no place in the layer order")
            continue
        for inc in re.findall(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', path.read_text(), re.M):
            used = inc.split("/")[0]
            backend = BACKEND.match(inc) or LIBRARY.match(inc)
            if backend and top != "app" and not BACKEND.match(src):
                rule = "only app/ and the backends include a backend or its library"
            elif used in EXEMPT:
                rule = f"{used}/ is not part of the game"
            elif used in ORDER and ORDER.index(used) < ORDER.index(top):
                rule = f"{top}/ sits below {used}/ (order: {' > '.join(ORDER)} > backends)"
            else:
                continue
            if (src, inc) not in KNOWN:
                faults.append(f'{src}: #include "{inc}": {rule}')
if faults:
    sys.exit("\n".join(faults))
