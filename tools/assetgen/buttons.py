"""The picture buttons: the style sheets hide button texts, so each picture carries its Korean label.

Every button comes in four states, each in its own folder: "images" (normal),
"images/hover", "images/pressed" and "images/disabled".
"""

import palette as p
from canvas import Canvas

STATE_FOLDERS = {"normal": "images", "hover": "images/hover", "pressed": "images/pressed", "disabled": "images/disabled"}

# kind -> state -> (fill, border or None, text colour)
THEMES = {
    "primary": {
        "normal": (p.BLUE, None, p.WHITE),
        "hover": (p.BLUE_HOVER, None, p.WHITE),
        "pressed": (p.BLUE_PRESSED, None, p.WHITE),
        "disabled": (p.BLUE_DISABLED, None, "#F4F6FB"),
    },
    "secondary": {
        "normal": (p.WHITE, p.LINE, p.INK),
        "hover": (p.LILAC_TINT, p.LILAC, p.NAVY),
        "pressed": (p.MIST, p.LILAC, p.NAVY),
        "disabled": (p.DISABLED_FILL, p.DISABLED_LINE, p.MUTED),
    },
    # The login button lies on the dark gradient of the login page.
    "login": {
        "normal": (p.BLUE, None, p.WHITE),
        "hover": (p.BLUE_HOVER, None, p.WHITE),
        "pressed": (p.BLUE_PRESSED, None, p.WHITE),
        "disabled": ("#55557F", None, "#A3A3C2"),
    },
    # The logout button sits on the white header bar: a quiet pill.
    "pill": {
        "normal": (p.WHITE, p.LINE, p.GREY),
        "hover": (p.LILAC_TINT, p.LILAC, p.NAVY),
        "pressed": (p.MIST, p.LILAC, p.NAVY),
        "disabled": (p.DISABLED_FILL, p.DISABLED_LINE, p.MUTED),
    },
}

# file name, label, logical size, kind, text size (px), weight
BUTTONS = (
    ("btn_top_logout.png", "로그아웃", (60, 23), "pill", 11, "Medium"),
    ("btn_login.png", "로그인", (340, 56), "login", 17, "Bold"),
    ("btn_list_partner.png", "제휴 목록", (64, 30), "secondary", 12, "Medium"),
    ("btn_list_copyr.png", "저작권 목록", (74, 30), "secondary", 12, "Medium"),
    ("btn_list_uploadFile.png", "파일 업로드", (104, 30), "primary", 12, "Medium"),
    ("btn_list_uploadFolder.png", "폴더 업로드", (104, 30), "primary", 12, "Medium"),
    ("btn_list_selectAll.png", "전체 선택", (64, 30), "secondary", 12, "Medium"),
    ("btn_list_selectDel.png", "선택 삭제", (64, 30), "secondary", 12, "Medium"),
    ("btn_list_registration.png", "컨텐츠 등록", (104, 30), "primary", 12, "Bold"),
    ("btn_setting_save.png", "설정 저장", (104, 32), "primary", 13, "Medium"),
    ("btn_setting_reset.png", "초기화", (104, 32), "secondary", 13, "Medium"),
    ("btn_searchPoster.png", "포스터 검색", (80, 28), "secondary", 12, "Medium"),
    ("btn_imgExtract.png", "추출하기", (68, 28), "secondary", 12, "Medium"),
    ("btn_list_save.png", "변경 사항 저장", (116, 30), "primary", 12, "Bold"),
    ("btn_searchPoster2.png", "검색", (64, 28), "primary", 12, "Medium"),
    ("btn_dialog_registration.png", "등록", (104, 32), "primary", 13, "Bold"),
    ("btn_dialog_close.png", "닫기", (104, 32), "secondary", 13, "Medium"),
    ("btn_img_above.png", "순서 위로", (64, 30), "secondary", 12, "Medium"),
    ("btn_img_under.png", "순서 아래로", (74, 30), "secondary", 12, "Medium"),
    ("btn_img_add.png", "이미지 추가", (95, 30), "primary", 12, "Medium"),
    ("btn_img_del.png", "이미지 삭제", (95, 30), "secondary", 12, "Medium"),
)


def radius_for(kind, height):
    if kind == "pill":
        return height / 2
    return 6 if kind == "login" else 4


def draw_button(label, size, kind, state, text_size, font_path, scale):
    fill, border, text_colour = THEMES[kind][state]
    width, height = size
    canvas = Canvas(width, height, scale)
    canvas.framed(radius_for(kind, height), border, fill)
    # A pressed button's label sits one pixel lower, as the sheets' padding-top does for text buttons.
    shift = 1 if state == "pressed" else 0
    canvas.text(label, font_path, text_size, text_colour, centre=(width / 2, height / 2 + shift))
    return canvas.image()


def button_pictures(font_paths):
    """Yields (resource path without @2x, scale, image) for every button, state and scale."""
    for file_name, label, size, kind, text_size, weight in BUTTONS:
        for state, folder in STATE_FOLDERS.items():
            for scale in (1, 2):
                image = draw_button(label, size, kind, state, text_size, font_paths[weight], scale)
                yield "%s/%s" % (folder, file_name), scale, image
