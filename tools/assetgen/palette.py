"""The product's colours: the style sheets use the same values."""

NAVY = "#40406D"       # side menu, login gradient top
DEEP = "#282844"       # logo strip, dialog headers, login gradient bottom
BLUE = "#4F7AFA"       # primary actions, accents
LILAC = "#938EFF"      # focus and selection accents
MIST = "#ECEBF2"       # page background
INK = "#272C36"        # body text
LINE = "#D9D9DB"       # borders
LINE_STRONG = "#B5B5C9"
GREY = "#7D7D82"       # secondary text
MUTED = "#ADAFB3"      # disabled text
WHITE = "#FFFFFF"
DANGER = "#E5484D"

BLUE_HOVER = "#6B8FFB"
BLUE_PRESSED = "#3A62E0"
BLUE_DISABLED = "#C3CAE0"
LILAC_TINT = "#F5F4FF"
DISABLED_FILL = "#F3F3F6"
DISABLED_LINE = "#E3E3E8"
