#!/usr/bin/env python3
"""Assembles the web page: one index.html with its style, font, module and script inline,
so that it works opened straight from disk.

Usage: web_page.py TEMPLATE STYLE FONT_JS MODULE_JS VIEW_JS PAGE_JS FONT_LICENSE VERSION OUTPUT"""
import os
import re
import sys


def read(path):
    with open(path, encoding='utf-8') as stream:
        return stream.read()


def inline_script(text):
    # A script element ends at the first "</script", wherever it stands.
    return text.replace('</script', '<\\/script')


def main():
    if len(sys.argv) != 10:
        sys.exit(__doc__)
    template, style, font_js, module_js, view_js, page_js, licence, version, output = sys.argv[1:]
    page = read(template)
    # The licence goes into an HTML comment, which "--" may not appear in.
    licence_text = read(licence).replace('--', '- -').rstrip()
    parts = {
        'STYLE': read(style).rstrip(),
        'FONT_SCRIPT': inline_script(read(font_js).rstrip()),
        'MODULE_SCRIPT': inline_script(read(module_js).rstrip()),
        'VIEW_SCRIPT': inline_script(read(view_js).rstrip()),
        'PAGE_SCRIPT': inline_script(read(page_js).rstrip()),
        'FONT_LICENSE': licence_text,
        'VERSION': version,
    }
    for key in parts:
        if f'@{key}@' not in page:
            sys.exit(f'web_page.py: {template} has no @{key}@')
    # One pass, so nothing inserted is taken for a placeholder.
    page = re.sub(r'@([A-Z_]+)@', lambda match: parts.get(match.group(1), match.group(0)), page)
    temporary = output + '.tmp'
    with open(temporary, 'w', encoding='utf-8') as stream:
        stream.write(page)
    os.replace(temporary, output)


if __name__ == '__main__':
    main()
