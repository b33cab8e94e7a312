"""Reads the resources back out of a built Pinvora.exe and checks them against the project.

    /usr/bin/python3 windows_resources.py manifest|version|icon PINVORA_EXE BUILD_FOLDER

The build folder's CMake cache gives what the project says: its version, author and site.
Prints every difference and exits 1 when there is one. Needs Debian's python3-pefile.
"""

import datetime
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

import pefile

RT_ICON = 3
RT_GROUP_ICON = 14
RT_MANIFEST = 24
# The manifest Windows applies to the process itself.
PROCESS_MANIFEST_ID = 1

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

SUPPORTED_OS = {
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
}
ICON_SIZES = [16, 20, 24, 30, 32, 40, 48, 64, 256]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
BITMAP_HEADER_SIZE = 40

problems = []


def expect(what, found, wanted):
    if found != wanted:
        problems.append(f"{what}: {found!r}, expected {wanted!r}")


def cmake_cache(build_folder):
    values = {}
    with open(f"{build_folder}/CMakeCache.txt", encoding="utf-8") as cache:
        for line in cache:
            match = re.match(r"^([A-Za-z_]+):[A-Z]+=(.*)$", line.rstrip("\n"))
            if match:
                values[match.group(1)] = match.group(2)
    return values


def resources(pe, kind):
    """{resource id: bytes of its first language} of one resource type."""
    found = {}
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id != kind:
            continue
        for item in entry.directory.entries:
            data = item.directory.entries[0].data.struct
            found[item.id] = pe.get_data(data.OffsetToData, data.Size)
    return found


def check_manifest(pe, project):
    manifests = resources(pe, RT_MANIFEST)
    expect("manifest resource ids", sorted(manifests), [PROCESS_MANIFEST_ID])
    if PROCESS_MANIFEST_ID not in manifests:
        return
    root = ElementTree.fromstring(manifests[PROCESS_MANIFEST_ID])
    ns = {"v1": ASM_V1, "v3": ASM_V3, "c": COMPATIBILITY, "s5": SETTINGS_2005, "s6": SETTINGS_2016}

    def one(path):
        found = root.findall(path, ns)
        if len(found) != 1:
            problems.append(f"{path}: {len(found)} elements, expected 1")
            return None
        return found[0]

    identity = one("v1:assemblyIdentity")
    if identity is not None:
        expect("assembly version", identity.get("version"), project["CMAKE_PROJECT_VERSION"])
    level = one("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel")
    if level is not None:
        expect("requestedExecutionLevel", (level.get("level"), level.get("uiAccess")),
               ("asInvoker", "false"))
    systems = [os.get("Id") for os in root.findall("c:compatibility/c:application/c:supportedOS", ns)]
    expect("supportedOS", sorted(SUPPORTED_OS.get(id, id) for id in systems),
           sorted(SUPPORTED_OS.values()))
    settings = "v3:application/v3:windowsSettings/"
    for path, wanted in [(settings + "s6:dpiAwareness", "PerMonitorV2"),
                         (settings + "s5:dpiAware", "true/pm"),
                         (settings + "s6:longPathAware", "true")]:
        element = one(path)
        if element is not None:
            expect(path, (element.text or "").strip(), wanted)
    controls = one("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity")
    if controls is not None:
        expect("dependency", {key: controls.get(key) for key in
                              ("type", "name", "version", "publicKeyToken")},
               {"type": "win32", "name": "Microsoft.Windows.Common-Controls",
                "version": "6.0.0.0", "publicKeyToken": "6595b64144ccf1df"})


def check_version(pe, project):
    version = project["CMAKE_PROJECT_VERSION"]
    parts = [int(part) for part in version.split(".")]
    fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
    if fixed is None:
        problems.append("no version resource")
        return
    wanted_ms, wanted_ls = parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]
    expect("file version", (fixed.FileVersionMS, fixed.FileVersionLS), (wanted_ms, wanted_ls))
    expect("product version", (fixed.ProductVersionMS, fixed.ProductVersionLS),
           (wanted_ms, wanted_ls))
    expect("file flags mask, flags", (fixed.FileFlagsMask, fixed.FileFlags), (0x3F, 0))
    expect("operating system, type, subtype", (fixed.FileOS, fixed.FileType, fixed.FileSubtype),
           (0x40004, 1, 0))

    tables = {}
    translations = []
    for info in pe.FileInfo[0]:
        for table in getattr(info, "StringTable", []):
            tables[table.LangID.decode().lower()] = {key.decode(): value.decode()
                                             for key, value in table.entries.items()}
        for var in getattr(info, "Var", []):
            translations.extend(var.entry.values())
    expect("string tables", sorted(tables), ["041904b0"])
    expect("translation", translations, ["0x0419 0x04b0"])
    strings = tables.get("041904b0", {})
    author = project["APP_AUTHOR"]
    copyright_line = strings.pop("LegalCopyright", "")
    # The copyright line of the About window, with the year of the build.
    match = re.fullmatch(r"© (\d{4}) (.*)", copyright_line)
    if not match or match.group(2) != author or \
            int(match.group(1)) > datetime.date.today().year:
        problems.append(f"LegalCopyright: {copyright_line!r}, expected '© <year> {author}'")
    expect("strings", strings, {
        "CompanyName": author,
        "FileDescription": "Pinvora — заметки на рабочем столе",
        "FileVersion": version,
        "InternalName": "Pinvora",
        "OriginalFilename": "Pinvora.exe",
        "ProductName": "Pinvora",
        "ProductVersion": version,
        "Comments": project["APP_SITE"],
    })


def check_icon(pe):
    groups = resources(pe, RT_GROUP_ICON)
    icons = resources(pe, RT_ICON)
    expect("icon groups", len(groups), 1)
    if not groups:
        return
    group = next(iter(groups.values()))
    _, _, count = struct.unpack_from("<HHH", group)
    sizes = []
    for index in range(count):
        # GRPICONDIRENTRY: width, height, colours, reserved, planes, bits, bytes, icon id.
        width, _, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * index)
        side = width or 256
        sizes.append(side)
        image = icons.get(icon_id, b"")
        if side == 256:
            expect("the 256-pixel image is PNG", image[:8], PNG_SIGNATURE)
            continue
        # The smaller ones are bitmaps: a BITMAPINFOHEADER of the side (twice as high: the mask).
        header_size, bitmap_width, bitmap_height, _, bitmap_bits = \
            struct.unpack_from("<IiiHH", image) if len(image) >= 16 else (0, 0, 0, 0, 0)
        expect(f"the {side}-pixel bitmap", (header_size, bitmap_width, bitmap_height, bitmap_bits),
               (BITMAP_HEADER_SIZE, side, 2 * side, 32))
        expect(f"the {side}-pixel entry's colour depth", bits, 32)
    expect("icon sizes", sorted(sizes), ICON_SIZES)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("manifest", "version", "icon"):
        sys.exit(__doc__)
    part, exe, build_folder = sys.argv[1:]
    pe = pefile.PE(exe)
    project = cmake_cache(build_folder)
    if part == "manifest":
        check_manifest(pe, project)
    elif part == "version":
        check_version(pe, project)
    else:
        check_icon(pe)
    for problem in problems:
        print(f"{part}: {problem}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
