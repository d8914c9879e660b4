// The head-up display as the trace recorded it: its display list drawn again on a 2-D
// canvas the size of the simulator's HUD surface, with the stand-in's conventions (pixel
// (x, y) covers x..x+1, a text's reference point is left, centre or right of it and the
// top of its cell, its baseline or the bottom of its cell, pen 0 draws nothing, 2 dashes).
export const HUD_WIDTH = 1280, HUD_HEIGHT = 720;
const BACKGROUND = '#101420';  // the stand-in's picture background, 0x00201410
const FONT_BOLD = 1, FONT_ITALIC = 2, FONT_UNDERLINE = 4;

// 0x00BBGGRR -> CSS.
export function cssColour(c) {
  return `rgb(${c & 0xff},${(c >> 8) & 0xff},${(c >> 16) & 0xff})`;
}

function fontOf(height, face, style) {
  const family = /sans/i.test(face) ? 'DejaVu Sans, sans-serif' : /mono|courier/i.test(face) ? 'monospace' : /serif|times/i.test(face) ? 'serif' : `${face}, sans-serif`;
  return `${style & FONT_ITALIC ? 'italic ' : ''}${style & FONT_BOLD ? 'bold ' : ''}${height}px ${family}`;
}

function stroke(g, colour, penStyle, penWidth) {
  if (penStyle === 0) return;
  g.strokeStyle = cssColour(colour);
  g.lineWidth = Math.max(1, penWidth);
  g.setLineDash(penStyle === 2 ? [4, 3] : []);
  g.stroke();
}

// Draws the commands (lists as the trace writes them) over the HUD's dark background.
export function drawHud(g, commands) {
  g.save();
  g.fillStyle = BACKGROUND;
  g.fillRect(0, 0, HUD_WIDTH, HUD_HEIGHT);
  for (const c of commands) {
    switch (c[0]) {
      case 'text': {
        const [, x, y, text, colour, height, face, style, alignH, alignV] = c;
        if (!text) break;
        g.font = fontOf(height, face, style);
        g.textBaseline = 'alphabetic';
        const m = g.measureText(text);
        let left = x;
        if (alignH === 1) left -= m.width / 2;
        if (alignH === 2) left -= m.width;
        let baseline = y + m.fontBoundingBoxAscent;
        if (alignV === 1) baseline = y;
        if (alignV === 2) baseline = y - m.fontBoundingBoxDescent;
        g.fillStyle = cssColour(colour);
        g.fillText(text, left, baseline);
        if (style & FONT_UNDERLINE) g.fillRect(left, baseline + 1, m.width, 1);
        break;
      }
      case 'line': {
        const [, x0, y0, x1, y1, colour, penStyle, penWidth] = c;
        g.beginPath();
        g.moveTo(x0 + 0.5, y0 + 0.5);
        g.lineTo(x1 + 0.5, y1 + 0.5);
        stroke(g, colour, penStyle, penWidth);
        break;
      }
      case 'rect':
      case 'ellipse': {
        const [kind, x0, y0, x1, y1, colour, penStyle, penWidth, fill] = c;
        const cx = (x0 + x1) / 2 + 0.5, cy = (y0 + y1) / 2 + 0.5;
        const rx = Math.abs(x1 - x0) / 2, ry = Math.abs(y1 - y0) / 2;
        g.beginPath();
        if (kind === 'ellipse') {
          if (!(rx > 0 && ry > 0)) break;
          g.ellipse(cx, cy, rx, ry, 0, 0, 2 * Math.PI);
        } else {
          g.rect(cx - rx, cy - ry, 2 * rx, 2 * ry);
        }
        if (fill !== null && fill !== undefined) {
          g.fillStyle = cssColour(fill);
          g.fill();
        }
        stroke(g, colour, penStyle, penWidth);
        break;
      }
      case 'pixel':
        g.fillStyle = cssColour(c[3]);
        g.fillRect(c[1], c[2], 1, 1);
        break;
      default:
        break;
    }
  }
  g.restore();
}
