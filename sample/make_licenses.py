#!/usr/bin/env python3
"""Writes the licence texts of the sample release as RTF: setup/License_EN.rtf, _RU.rtf and _DE.rtf.

Characters outside ASCII are written as \\uN escapes with '?' as the fallback, so the files are plain ASCII.
Usage: make_licenses.py [OUTPUT_FOLDER]   (default: the setup folder beside this script)
"""
import os
import sys

LICENSES = {
    "EN": (1252, 0, [
        ("h", "VORN Media Player \u2014 End User License Agreement"),
        ("p", "Please read this agreement carefully. By installing or using VORN you accept its terms. "
              "If you do not accept them, do not install VORN."),
        ("b", "1. Grant of license."),
        ("p", "VORN Software grants you a free, non-exclusive license to install and use VORN on any number "
              "of computers, for private and commercial purposes."),
        ("b", "2. Restrictions."),
        ("p", "You may not sell VORN, modify its files, or distribute it in a changed form. You may give "
              "unchanged copies of the setup program to others free of charge."),
        ("b", "3. Third-party components."),
        ("p", "VORN contains components of other authors. They are licensed under their own terms, which are "
              "listed in the file History.txt in the program folder."),
        ("b", "4. No warranty."),
        ("p", "VORN is provided \u201cas is\u201d, without warranty of any kind. The authors are not liable for "
              "any damage that results from its use."),
        ("p", "More information: https://vorn.example.com/"),
    ]),
    "RU": (1251, 204, [
        ("h", "VORN Media Player \u2014 Лицензионное соглашение"),
        ("p", "Внимательно прочитайте это соглашение. Устанавливая или используя VORN, вы принимаете его "
              "условия. Если вы их не принимаете, не устанавливайте VORN."),
        ("b", "1. Предоставление лицензии."),
        ("p", "VORN Software предоставляет вам бесплатную неисключительную лицензию на установку и "
              "использование VORN на любом числе компьютеров в личных и коммерческих целях."),
        ("b", "2. Ограничения."),
        ("p", "Запрещается продавать VORN, изменять его файлы или распространять его в изменённом виде. "
              "Вы можете бесплатно передавать другим неизменённые копии программы установки."),
        ("b", "3. Компоненты сторонних авторов."),
        ("p", "VORN содержит компоненты других авторов. На них распространяются их собственные лицензии, "
              "перечисленные в файле History.txt в папке программы."),
        ("b", "4. Отказ от гарантий."),
        ("p", "VORN предоставляется \u00abкак есть\u00bb, без каких-либо гарантий. Авторы не несут "
              "ответственности за ущерб, возникший в результате его использования."),
        ("p", "Подробнее: https://vorn.example.com/"),
    ]),
    "DE": (1252, 0, [
        ("h", "VORN Media Player \u2014 Endbenutzer-Lizenzvertrag"),
        ("p", "Bitte lesen Sie diesen Vertrag sorgfältig. Mit der Installation oder Nutzung von VORN "
              "akzeptieren Sie seine Bedingungen. Wenn Sie sie nicht akzeptieren, installieren Sie VORN nicht."),
        ("b", "1. Gewährung der Lizenz."),
        ("p", "VORN Software gewährt Ihnen eine kostenlose, nicht ausschließliche Lizenz, VORN auf beliebig "
              "vielen Computern für private und gewerbliche Zwecke zu installieren und zu nutzen."),
        ("b", "2. Einschränkungen."),
        ("p", "Sie dürfen VORN nicht verkaufen, seine Dateien nicht verändern und es nicht in veränderter Form "
              "verbreiten. Unveränderte Kopien des Setup-Programms dürfen Sie kostenlos weitergeben."),
        ("b", "3. Komponenten Dritter."),
        ("p", "VORN enthält Komponenten anderer Autoren. Für sie gelten deren eigene Lizenzen, die in der "
              "Datei History.txt im Programmordner aufgeführt sind."),
        ("b", "4. Keine Gewährleistung."),
        ("p", "VORN wird \u201eso wie es ist\u201c bereitgestellt, ohne jede Gewährleistung. Die Autoren haften "
              "nicht für Schäden, die aus seiner Nutzung entstehen."),
        ("p", "Weitere Informationen: https://vorn.example.com/"),
    ]),
}


def escape(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch in "\\{}":
            out.append("\\" + ch)
        elif code < 128:
            out.append(ch)
        else:
            # RTF's \u takes a signed 16-bit number.
            out.append("\\u%d?" % (code - 65536 if code > 32767 else code))
    return "".join(out)


def rtf(codepage, charset, paragraphs):
    lines = [
        "{\\rtf1\\ansi\\ansicpg%d\\deff0" % codepage,
        "{\\fonttbl{\\f0\\fswiss\\fcharset%d Segoe UI;}}" % charset,
        "{\\colortbl ;\\red222\\green140\\blue51;}",
        "\\viewkind4\\uc1\\pard\\sa120\\f0\\fs18",
    ]
    for kind, text in paragraphs:
        body = escape(text)
        if kind == "h":
            lines.append("{\\cf1\\b\\fs26 %s}\\par" % body)
        elif kind == "b":
            lines.append("{\\b %s}\\par" % body)
        else:
            lines.append("%s\\par" % body)
    lines.append("}")
    return "\r\n".join(lines) + "\r\n"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "setup")
    for family, (codepage, charset, paragraphs) in LICENSES.items():
        with open(os.path.join(folder, "License_%s.rtf" % family), "wb") as f:
            f.write(rtf(codepage, charset, paragraphs).encode("ascii"))


if __name__ == "__main__":
    main()
