-- The category catalogue of the site, compiled by the build into "site.db"
-- beside the programs. One row per (main category, sub category) pair; the
-- programs list categories in ascending id, so the ids of a main category are
-- kept together and leave room for later additions.
-- main_cate_code is sent as "B_code", sub_cate_code as "M_code".

CREATE TABLE site_cate_list (
    id             INTEGER PRIMARY KEY,
    site           TEXT NOT NULL,
    main_cate      TEXT NOT NULL,
    main_cate_code TEXT NOT NULL,
    sub_cate       TEXT NOT NULL,
    sub_cate_code  TEXT NOT NULL,
    UNIQUE (site, main_cate, sub_cate)
);

BEGIN;

-- Movies. "최신/미개봉" is the category of new entries until the user picks one.
INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (1010, 'Paxendo', '영화', '01', '최신/미개봉',   '0101'),
    (1020, 'Paxendo', '영화', '01', '한국영화',      '0102'),
    (1030, 'Paxendo', '영화', '01', '외국영화',      '0103'),
    (1040, 'Paxendo', '영화', '01', '일본/중화권',   '0104'),
    (1050, 'Paxendo', '영화', '01', '고전/흑백',     '0105'),
    (1060, 'Paxendo', '영화', '01', '극장판 애니',   '0106'),
    (1070, 'Paxendo', '영화', '01', '다큐멘터리',    '0107');

INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (2010, 'Paxendo', '드라마', '02', '한국드라마',     '0201'),
    (2020, 'Paxendo', '드라마', '02', '미국드라마',     '0202'),
    (2030, 'Paxendo', '드라마', '02', '일본드라마',     '0203'),
    (2040, 'Paxendo', '드라마', '02', '중국/대만드라마', '0204'),
    (2050, 'Paxendo', '드라마', '02', '영국/기타드라마', '0205'),
    (2060, 'Paxendo', '드라마', '02', '종영드라마',     '0206');

INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (3010, 'Paxendo', '방송/예능', '03', '예능/오락',  '0301'),
    (3020, 'Paxendo', '방송/예능', '03', '시사/교양',  '0302'),
    (3030, 'Paxendo', '방송/예능', '03', '음악방송',   '0303'),
    (3040, 'Paxendo', '방송/예능', '03', '스포츠중계', '0304'),
    (3050, 'Paxendo', '방송/예능', '03', '해외예능',   '0305'),
    (3060, 'Paxendo', '방송/예능', '03', '라디오',     '0306');

-- "성인애니" lies under an ordinary main category and still marks the post as adult.
INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (4010, 'Paxendo', '애니', '04', '방영중 애니',  '0401'),
    (4020, 'Paxendo', '애니', '04', '완결 애니',    '0402'),
    (4030, 'Paxendo', '애니', '04', '극장판/OVA',   '0403'),
    (4040, 'Paxendo', '애니', '04', '어린이/더빙',  '0404'),
    (4050, 'Paxendo', '애니', '04', '성인애니',     '0405');

INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (5010, 'Paxendo', '동영상', '05', '일반동영상',   '0501'),
    (5020, 'Paxendo', '동영상', '05', '뮤직비디오',   '0502'),
    (5030, 'Paxendo', '동영상', '05', '개인방송/BJ',  '0503'),
    (5040, 'Paxendo', '동영상', '05', '스포츠/레저',  '0504'),
    (5050, 'Paxendo', '동영상', '05', '유머/엽기',    '0505');

INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (6010, 'Paxendo', '음악', '06', '가요',        '0601'),
    (6020, 'Paxendo', '음악', '06', '팝송',        '0602'),
    (6030, 'Paxendo', '음악', '06', 'J-POP',       '0603'),
    (6040, 'Paxendo', '음악', '06', 'OST',         '0604'),
    (6050, 'Paxendo', '음악', '06', '클래식/재즈', '0605'),
    (6060, 'Paxendo', '음악', '06', '트로트/국악', '0606');

INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (7010, 'Paxendo', '게임', '07', 'PC게임',        '0701'),
    (7020, 'Paxendo', '게임', '07', '콘솔게임',      '0702'),
    (7030, 'Paxendo', '게임', '07', '모바일게임',    '0703'),
    (7040, 'Paxendo', '게임', '07', '고전/에뮬',     '0704'),
    (7050, 'Paxendo', '게임', '07', '공략/플레이영상', '0705');

INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (8010, 'Paxendo', '도서', '08', '만화',       '0801'),
    (8020, 'Paxendo', '도서', '08', '웹툰',       '0802'),
    (8030, 'Paxendo', '도서', '08', '소설',       '0803'),
    (8040, 'Paxendo', '도서', '08', '잡지',       '0804'),
    (8050, 'Paxendo', '도서', '08', '전문서적',   '0805');

INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (9010, 'Paxendo', '교육', '09', '외국어',      '0901'),
    (9020, 'Paxendo', '교육', '09', '자격증',      '0902'),
    (9030, 'Paxendo', '교육', '09', '컴퓨터/IT',   '0903'),
    (9040, 'Paxendo', '교육', '09', '수능/입시',   '0904'),
    (9050, 'Paxendo', '교육', '09', '취미/교양',   '0905');

INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (10010, 'Paxendo', '프로그램', '10', '운영체제',      '1001'),
    (10020, 'Paxendo', '프로그램', '10', '오피스/문서',   '1002'),
    (10030, 'Paxendo', '프로그램', '10', '그래픽/디자인', '1003'),
    (10040, 'Paxendo', '프로그램', '10', '멀티미디어',    '1004'),
    (10050, 'Paxendo', '프로그램', '10', '보안/백신',     '1005'),
    (10060, 'Paxendo', '프로그램', '10', '개발도구',      '1006');

INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (11010, 'Paxendo', '이미지', '11', '사진',         '1101'),
    (11020, 'Paxendo', '이미지', '11', '배경화면',     '1102'),
    (11030, 'Paxendo', '이미지', '11', '일러스트',     '1103'),
    (11040, 'Paxendo', '이미지', '11', '폰트/디자인소스', '1104');

-- Every post of this main category is registered as adult content.
INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (12010, 'Paxendo', '성인', '12', '국내',      '1201'),
    (12020, 'Paxendo', '성인', '12', '일본',      '1202'),
    (12030, 'Paxendo', '성인', '12', '서양',      '1203'),
    (12040, 'Paxendo', '성인', '12', '동양',      '1204'),
    (12050, 'Paxendo', '성인', '12', '화보/사진', '1205');

INSERT INTO site_cate_list (id, site, main_cate, main_cate_code, sub_cate, sub_cate_code) VALUES
    (13010, 'Paxendo', '기타', '13', '기타자료', '1301');

COMMIT;
