"""Whether words in the page can be read, for the Chromium and Firefox tests alike: shown,
wholly within the window, on top at their middle, and in a colour that stands out from
what is behind them (a contrast of at least 4.5 to 1, as WCAG asks of body text)."""
import json
import re


def expression(selector):
    """A JavaScript expression: what is needed to judge the element's words."""
    return f"""(() => {{
        const element = document.querySelector({json.dumps(selector)});
        if (!element) return null;
        const box = element.getBoundingClientRect();
        const x = box.left + box.width / 2, y = box.top + box.height / 2;
        let behind = element, background = 'rgba(0, 0, 0, 0)';
        // The nearest colour behind the words that is not see-through.
        while (behind && /^rgba\\(.*, 0\\)$|^transparent$/.test(background = getComputedStyle(behind).backgroundColor)) {{
            behind = behind.parentElement;
        }}
        return {{text: element.innerText, width: box.width, height: box.height,
                 inside: box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth,
                 onTop: element.contains(document.elementFromPoint(x, y)),
                 color: getComputedStyle(element).color, background: behind ? background : 'rgb(255, 255, 255)'}};
    }})()"""


def _luminance(css):
    channels = [int(value) / 255 for value in re.findall(r'[\d.]+', css)[:3]]
    linear = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def problems(found, words):
    """What keeps a visitor from reading these words in what expression() found."""
    if not found:
        return ['no such element']
    faults = []
    if words not in (found['text'] or ''):
        faults.append(f'it says {found["text"]!r}, not {words!r}')
    if found['width'] <= 0 or found['height'] <= 0:
        faults.append('it is not shown')
    if not found['inside']:
        faults.append('it is not wholly within the window')
    if not found['onTop']:
        faults.append('something covers it')
    lighter, darker = sorted((_luminance(found['color']), _luminance(found['background'])), reverse=True)
    contrast = (lighter + 0.05) / (darker + 0.05)
    if contrast < 4.5:
        faults.append(f'{found["color"]} on {found["background"]} has a contrast of {contrast:.1f}')
    return faults
