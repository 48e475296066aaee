-- Sample register for trying the program out: forest users with their
-- representatives and powers of attorney, the staff of forest enterprise 61,
-- felling sites in every state of the register and inspection acts.
-- Dates are counted from today, so the states hold whenever the file is made:
-- open sites haul until a date to come, some sites are hauled or overdue and
-- wait for an act, others are inspected or closed.
-- Permit deadlines follow the permit rule: felling ends on 31 December of the
-- permit year, hauling on 31 March of the next year.

INSERT INTO USERS (ID_USER, NAME) VALUES
  (1, 'ООО «Нарочанский лес»'),
  (2, 'ЧТУП «БелЛесТорг»'),
  (3, 'ОАО «Молодечнолес»'),
  (4, 'ИП Радевич Павел Михайлович'),
  (5, 'СПК «Долгиновский»'),
  (6, 'ГОЛХУ «Вилейский опытный лесхоз»'),
  (7, 'ООО «Вилейская лесопилка»');

INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) VALUES
  (1, 1, 17, 'Ковальчук', 'Андрей', 'Викторович'),
  (2, 1, 16, 'Мельников', 'Сергей', 'Петрович'),
  (3, 2, 17, 'Жук', 'Ольга', 'Николаевна'),
  (4, 3, 17, 'Лукашевич', 'Игорь', 'Анатольевич'),
  (5, 3, 14, 'Шевчук', 'Виктор', 'Иванович'),
  (6, 4, 16, 'Радевич', 'Павел', 'Михайлович'),
  (7, 5, 17, 'Бондарь', 'Николай', 'Степанович'),
  (8, 6, 14, 'Гриневич', 'Александр', 'Владимирович'),
  (9, 2, 17, 'Сидоревич', 'Дмитрий', 'Александрович');

-- Powers 1, 5 and 11 have expired; the acts that name them were drawn up while they held.
INSERT INTO POWERS (ID_POFATTORNEY, ID_USERPERSON, NUMBER, DATE, DATE_END) VALUES
  (1, 1, '15', datetime(date('now','localtime','-400 days')), datetime(date('now','localtime','-35 days'))),
  (2, 1, '112', datetime(date('now','localtime','-30 days')), datetime(date('now','localtime','+335 days'))),
  (3, 2, '7/Д', datetime(date('now','localtime','-300 days')), datetime(date('now','localtime','+65 days'))),
  (4, 3, '24', datetime(date('now','localtime','-420 days')), datetime(date('now','localtime','+115 days'))),
  (5, 4, '3-лп', datetime(date('now','localtime','-560 days')), datetime(date('now','localtime','-170 days'))),
  (6, 4, '41-лп', datetime(date('now','localtime','-170 days')), datetime(date('now','localtime','+195 days'))),
  (7, 5, '18', datetime(date('now','localtime','-200 days')), datetime(date('now','localtime','+165 days'))),
  (8, 6, '1', datetime(date('now','localtime','-365 days')), datetime(date('now','localtime','+180 days'))),
  (9, 7, '9', datetime(date('now','localtime','-180 days')), datetime(date('now','localtime','+185 days'))),
  (10, 8, '56/2', datetime(date('now','localtime','-180 days')), datetime(date('now','localtime','+275 days'))),
  (11, 8, '31/1', datetime(date('now','localtime','-600 days')), datetime(date('now','localtime','-181 days')));

INSERT INTO PERSONS (ID_PERSON, ID_FORESTRY, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) VALUES
  (1, 61, 1, 'Гайдук', 'Василий', 'Иванович'),
  (2, 61, 2, 'Рымашевский', 'Олег', 'Николаевич'),
  (3, 61, 5, 'Куприянова', 'Елена', 'Васильевна'),
  (4, 61, 6, 'Трофимчик', 'Наталья', 'Ивановна'),
  (5, 61, 15, 'Навроцкий', 'Геннадий', 'Петрович'),
  (6, 61, 15, 'Сорокин', 'Михаил', 'Юрьевич'),
  (7, 61, 10, 'Борисевич', 'Татьяна', 'Алексеевна'),
  (8, 61, 13, 'Адамович', 'Юрий', 'Степанович'),
  (9, 61, 7, 'Климович', 'Светлана', 'Александровна');

INSERT INTO CUTS (ID_CUT, YEAR, ID_REGION, ID_DISTRICT, ID_FORESTRY, ID_SUBFORESTRY, COMPARTMENT, STAND, CUT,
  PERMIT_NUMBER, PERMIT_DATE, ID_USER, ID_CUTKIND, ID_CUTTYPE, ID_ACCOUNTINGTYPE, ID_CLEANING,
  AREA, VOLUME, VOLUMETIMBER, VOLUMEBIG, VOLUMEMED, VOLUMESML, VOLUMEFIREWOOD, VOLUMEBRUSH,
  AREAUNDER, AREAHA, AMOUNTUNDER, AMOUNTPIECES, TREES, CUT_END, FORWARD_DATE_DEF, FORWARD_END,
  FORWARDED, INSPECTED, CLOSED) VALUES
  -- open: hauling goes on
  (1, CAST(strftime('%Y','now','localtime','-5 days') AS INTEGER), 4, 11, 61, 519, '15', '31', 2, '1328', datetime(date('now','localtime','-5 days')), 1, 1, 1, 1, 3, 2, 479.8, 359.8, 143.9, 143.9, 72, 86.4, 33.6, 0.4, 1, 3.1, 1, 5, datetime(date('now','localtime','-5 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-5 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- open: hauling goes on
  (2, CAST(strftime('%Y','now','localtime','-12 days') AS INTEGER), 4, 11, 61, 519, '113', '10', 1, '1308', datetime(date('now','localtime','-12 days')), 3, 1, 1, 1, 3, 3, 603.3, 452.5, 181, 181, 90.5, 108.6, 42.2, 0, 0, 0, 0, 12, datetime(date('now','localtime','-12 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-12 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- open: hauling goes on
  (3, CAST(strftime('%Y','now','localtime','-20 days') AS INTEGER), 4, 11, 61, 519, '145', '25', 3, '1302', datetime(date('now','localtime','-20 days')), 2, 9, 2, 4, 3, 4.5, 249.2, 137.1, 12.5, 62.3, 62.3, 87.2, 24.9, 0, 0, 0, 0, 0, datetime(date('now','localtime','-20 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-20 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- open: hauling goes on
  (4, CAST(strftime('%Y','now','localtime','-26 days') AS INTEGER), 4, 11, 61, 516, '52', '3', 2, '1285', datetime(date('now','localtime','-26 days')), 5, 2, 2, 3, 3, 1.6, 96, 52.8, 4.8, 24, 24, 33.6, 9.6, 0, 0, 0, 0, 0, datetime(date('now','localtime','-26 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-26 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- open: hauling goes on
  (5, CAST(strftime('%Y','now','localtime','-33 days') AS INTEGER), 4, 11, 61, 519, '80', '31', 3, '1277', datetime(date('now','localtime','-33 days')), 6, 10, 2, 3, 3, 5.1, 274.5, 150.9, 13.7, 68.6, 68.6, 96.1, 27.5, 0, 0, 0, 0, 0, datetime(date('now','localtime','-33 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-33 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- open: hauling goes on
  (6, CAST(strftime('%Y','now','localtime','-41 days') AS INTEGER), 4, 11, 61, 517, '113', '29', 1, '1266', datetime(date('now','localtime','-41 days')), 4, 1, 1, 1, 3, 3.6, 996, 747, 298.8, 298.8, 149.4, 179.3, 69.7, 0, 0, 0, 0, 12, datetime(date('now','localtime','-41 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-41 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- open: hauling goes on
  (7, CAST(strftime('%Y','now','localtime','-47 days') AS INTEGER), 4, 11, 61, 519, '46', '32', 1, '1259', datetime(date('now','localtime','-47 days')), 6, 7, 2, 4, 7, 5.5, 58.5, 2.9, 0, 0, 2.9, 32.2, 23.4, 0, 0, 0, 0, 0, datetime(date('now','localtime','-47 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-47 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- open: hauling goes on
  (8, CAST(strftime('%Y','now','localtime','-55 days') AS INTEGER), 4, 14, 61, 518, '119', '33', 2, '1248', datetime(date('now','localtime','-55 days')), 1, 3, 1, 2, 1, 2.1, 533.3, 400, 160, 160, 80, 96, 37.3, 0, 0, 0, 0, 10, datetime(date('now','localtime','-55 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-55 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- open: hauling goes on
  (9, CAST(strftime('%Y','now','localtime','-58 days') AS INTEGER), 4, 11, 61, 520, '116', '15', 2, '1234', datetime(date('now','localtime','-58 days')), 6, 8, 2, 4, 7, 4.3, 96.4, 4.8, 0, 0, 4.8, 53, 38.6, 0, 0, 0, 0, 0, datetime(date('now','localtime','-58 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-58 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- open: hauling goes on
  (10, CAST(strftime('%Y','now','localtime','-8 days') AS INTEGER), 4, 11, 61, 519, '95', '7', 3, '1324', datetime(date('now','localtime','-8 days')), NULL, 1, 1, 1, 3, 3.5, 987.6, 740.7, 296.3, 296.3, 148.1, 177.8, 69.1, 0, 0, 0, 0, 8, datetime(date('now','localtime','-8 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-8 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- hauled away, waiting for an act
  (11, CAST(strftime('%Y','now','localtime','-160 days') AS INTEGER), 4, 11, 61, 519, '84', '8', 1, '1221', datetime(date('now','localtime','-160 days')), 2, 1, 1, 1, 3, 3.4, 848.7, 636.5, 254.6, 254.6, 127.3, 152.8, 59.4, 0, 0, 0, 0, 10, datetime(date('now','localtime','-160 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-160 days','start of year','+1 year','+3 months','-1 day')), 1, 0, 0),
  -- hauled away, waiting for an act
  (12, CAST(strftime('%Y','now','localtime','-190 days') AS INTEGER), 4, 11, 61, 519, '135', '6', 2, '1206', datetime(date('now','localtime','-190 days')), 3, 2, 2, 3, 3, 3.2, 172, 94.6, 8.6, 43, 43, 60.2, 17.2, 0, 0, 0, 0, 0, datetime(date('now','localtime','-190 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-190 days','start of year','+1 year','+3 months','-1 day')), 1, 0, 0),
  -- hauled away, waiting for an act
  (13, CAST(strftime('%Y','now','localtime','-230 days') AS INTEGER), 4, 11, 61, 515, '50', '2', 2, '1180', datetime(date('now','localtime','-230 days')), 5, 9, 2, 4, 3, 5.2, 204.7, 112.6, 10.2, 51.2, 51.2, 71.6, 20.5, 0, 0, 0, 0, 0, datetime(date('now','localtime','-230 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-230 days','start of year','+1 year','+3 months','-1 day')), 1, 0, 0),
  -- hauled away, waiting for an act
  (14, CAST(strftime('%Y','now','localtime','-260 days') AS INTEGER), 4, 11, 61, 519, '96', '18', 3, '1163', datetime(date('now','localtime','-260 days')), 1, 1, 1, 1, 3, 2.6, 586.7, 440, 176, 176, 88, 105.6, 41.1, 0.6, 1, 3.4, 1, 12, datetime(date('now','localtime','-260 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-260 days','start of year','+1 year','+3 months','-1 day')), 1, 0, 0),
  -- hauled away, waiting for an act
  (15, CAST(strftime('%Y','now','localtime','-300 days') AS INTEGER), 4, 11, 61, 516, '13', '5', 1, '1126', datetime(date('now','localtime','-300 days')), 4, 11, 2, 2, 5, 2.3, 61.2, 33.7, 3.1, 15.3, 15.3, 21.4, 6.1, 0, 0, 0, 0, 0, datetime(date('now','localtime','-300 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-300 days','start of year','+1 year','+3 months','-1 day')), 1, 0, 0),
  -- hauling term, set by hand, over less than 30 days ago
  (16, CAST(strftime('%Y','now','localtime','-210 days') AS INTEGER), 4, 11, 61, 519, '22', '22', 2, '1190', datetime(date('now','localtime','-210 days')), 3, 1, 1, 1, 3, 3.2, 587.1, 440.3, 176.1, 176.1, 88.1, 105.7, 41.1, 0.6, 1, 3, 1, 8, datetime(date('now','localtime','-210 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-12 days')), 0, 0, 0),
  -- hauling term over more than 30 days ago
  (17, CAST(strftime('%Y','now','localtime','-700 days') AS INTEGER), 4, 11, 61, 519, '129', '34', 2, '1026', datetime(date('now','localtime','-700 days')), 1, 1, 1, 1, 3, 2.4, 468.6, 351.5, 140.6, 140.6, 70.3, 84.3, 32.8, 0, 0, 0, 0, 12, datetime(date('now','localtime','-700 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-700 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- hauling term over more than 30 days ago
  (18, CAST(strftime('%Y','now','localtime','-720 days') AS INTEGER), 4, 11, 61, 517, '38', '33', 2, '1017', datetime(date('now','localtime','-720 days')), 5, 2, 2, 3, 3, 3.8, 196.8, 108.2, 9.8, 49.2, 49.2, 68.9, 19.7, 0, 0, 0, 0, 0, datetime(date('now','localtime','-720 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-720 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- hauling term over more than 30 days ago
  (19, CAST(strftime('%Y','now','localtime','-650 days') AS INTEGER), 4, 11, 61, 519, '72', '20', 2, '1031', datetime(date('now','localtime','-650 days')), 6, 10, 2, 3, 3, 3.7, 185.7, 102.1, 9.3, 46.4, 46.4, 65, 18.6, 0, 0, 0, 0, 0, datetime(date('now','localtime','-650 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-650 days','start of year','+1 year','+3 months','-1 day')), 0, 0, 0),
  -- hauling term over more than 30 days ago
  (20, CAST(strftime('%Y','now','localtime','-400 days') AS INTEGER), 4, 11, 61, 519, '17', '25', 3, '1083', datetime(date('now','localtime','-400 days')), 2, 1, 1, 1, 3, 4.4, 1044.3, 783.2, 313.3, 313.3, 156.6, 188, 73.1, 0.5, 1, 2.5, 1, 10, datetime(date('now','localtime','-400 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-75 days')), 0, 0, 0),
  -- inspected
  (21, CAST(strftime('%Y','now','localtime','-280 days') AS INTEGER), 4, 11, 61, 519, '83', '32', 1, '1157', datetime(date('now','localtime','-280 days')), 1, 1, 1, 1, 3, 3.1, 603.3, 452.5, 181, 181, 90.5, 108.6, 42.2, 0.5, 1, 2.4, 1, 10, datetime(date('now','localtime','-280 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-280 days','start of year','+1 year','+3 months','-1 day')), 1, 1, 0),
  -- inspected
  (22, CAST(strftime('%Y','now','localtime','-300 days') AS INTEGER), 4, 11, 61, 519, '17', '24', 2, '1143', datetime(date('now','localtime','-300 days')), 6, 9, 2, 4, 3, 4.4, 257.2, 141.5, 12.9, 64.3, 64.3, 90, 25.7, 0, 0, 0, 0, 0, datetime(date('now','localtime','-300 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-300 days','start of year','+1 year','+3 months','-1 day')), 1, 1, 0),
  -- inspected
  (23, CAST(strftime('%Y','now','localtime','-330 days') AS INTEGER), 4, 11, 61, 519, '79', '20', 2, '1106', datetime(date('now','localtime','-330 days')), 3, 1, 1, 1, 3, 3.3, 702.4, 526.8, 210.7, 210.7, 105.4, 126.4, 49.2, 0.4, 1, 2, 1, 10, datetime(date('now','localtime','-330 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-330 days','start of year','+1 year','+3 months','-1 day')), 1, 1, 0),
  -- inspected
  (24, CAST(strftime('%Y','now','localtime','-360 days') AS INTEGER), 4, 11, 61, 516, '45', '20', 3, '1095', datetime(date('now','localtime','-360 days')), 5, 2, 2, 3, 3, 1.9, 117.2, 64.5, 5.9, 29.3, 29.3, 41, 11.7, 0, 0, 0, 0, 0, datetime(date('now','localtime','-360 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-360 days','start of year','+1 year','+3 months','-1 day')), 1, 1, 0),
  -- inspected
  (25, CAST(strftime('%Y','now','localtime','-310 days') AS INTEGER), 4, 11, 61, 519, '73', '21', 1, '1115', datetime(date('now','localtime','-310 days')), 6, 7, 2, 4, 7, 2.9, 86.2, 4.3, 0, 0, 4.3, 47.4, 34.5, 0, 0, 0, 0, 0, datetime(date('now','localtime','-310 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-310 days','start of year','+1 year','+3 months','-1 day')), 1, 1, 0),
  -- inspected
  (26, CAST(strftime('%Y','now','localtime','-250 days') AS INTEGER), 4, 11, 61, 517, '124', '11', 1, '1166', datetime(date('now','localtime','-250 days')), 4, 1, 1, 1, 3, 3.4, 854.9, 641.2, 256.5, 256.5, 128.2, 153.9, 59.8, 0.7, 1, 3.9, 1, 8, datetime(date('now','localtime','-250 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-250 days','start of year','+1 year','+3 months','-1 day')), 1, 1, 0),
  -- inspected and closed
  (27, CAST(strftime('%Y','now','localtime','-640 days') AS INTEGER), 4, 11, 61, 519, '81', '15', 1, '1037', datetime(date('now','localtime','-640 days')), 1, 1, 1, 1, 3, 2.3, 578.6, 434, 173.6, 173.6, 86.8, 104.1, 40.5, 0, 0, 0, 0, 12, datetime(date('now','localtime','-640 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-640 days','start of year','+1 year','+3 months','-1 day')), 1, 1, 1),
  -- inspected and closed
  (28, CAST(strftime('%Y','now','localtime','-620 days') AS INTEGER), 4, 11, 61, 519, '92', '12', 2, '1040', datetime(date('now','localtime','-620 days')), 6, 10, 2, 3, 3, 2.1, 122.8, 67.5, 6.1, 30.7, 30.7, 43, 12.3, 0, 0, 0, 0, 0, datetime(date('now','localtime','-620 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-620 days','start of year','+1 year','+3 months','-1 day')), 1, 1, 1),
  -- inspected and closed
  (29, CAST(strftime('%Y','now','localtime','-600 days') AS INTEGER), 4, 14, 61, 518, '86', '34', 2, '1050', datetime(date('now','localtime','-600 days')), 2, 1, 1, 1, 3, 2.3, 623.3, 467.5, 187, 187, 93.5, 112.2, 43.6, 0.5, 1, 3, 1, 12, datetime(date('now','localtime','-600 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-600 days','start of year','+1 year','+3 months','-1 day')), 1, 1, 1),
  -- inspected and closed
  (30, CAST(strftime('%Y','now','localtime','-580 days') AS INTEGER), 4, 11, 61, 519, '119', '27', 1, '1066', datetime(date('now','localtime','-580 days')), 4, 3, 1, 2, 1, 2.7, 674.4, 505.8, 202.3, 202.3, 101.2, 121.4, 47.2, 0, 0, 0, 0, 10, datetime(date('now','localtime','-580 days','start of year','+1 year','-1 day')), 1, datetime(date('now','localtime','-580 days','start of year','+1 year','+3 months','-1 day')), 1, 1, 1);

-- Additional cleaning methods; OPERATION 0 reads "и", 1 "или", 2 "и(или)".
INSERT INTO CLEANING (ID_CLEANING, ID_CUT, ID_CLEANINGTYPE, OPERATION) VALUES
  (1, 1, 1, 0),
  (2, 2, 1, 1),
  (3, 3, 6, 2),
  (4, 3, 2, 1),
  (5, 5, 1, 2),
  (6, 5, 2, 1),
  (7, 6, 6, 2),
  (8, 10, 6, 1),
  (9, 12, 2, 0),
  (10, 15, 2, 0),
  (11, 20, 6, 0),
  (12, 20, 5, 1),
  (13, 21, 1, 0),
  (14, 22, 1, 1),
  (15, 25, 5, 0),
  (16, 25, 4, 1),
  (17, 26, 5, 2),
  (18, 27, 2, 1),
  (19, 29, 5, 0);

-- Acts of the inspected and closed sites. Each names a power of attorney valid
-- on the act's date; acts whose volumes leave the tolerance, whose site keeps
-- timber or whose felled area exceeds the site carry the violations the act
-- checks demand.
INSERT INTO INSPECTIONS (ID_INSPECTION, ID_CUT, DATE, ID_INSPECTIONTYPE, NOTIFICATION_DATE, ID_NOTIFICATION,
  ID_CHAIRMAN, ID_PERSON2, ID_PERSON3, ID_OTHERPERSON, ID_DIRECTOR, ID_USERPERSON, ID_POWER, ID_USER,
  AREA_CUT, AREAUNDER_CUT, AMOUNTUNDER_CUT, TREES,
  VOLUME_CUT, VOLUMETIMBER_CUT, VOLUMEBIG_CUT, VOLUMEMED_CUT, VOLUMESML_CUT, VOLUMEFIREWOOD_CUT, VOLUMEBRUSH_CUT,
  VOLUME_NF, VOLUMETIMBER_NF, VOLUMEBIG_NF, VOLUMEMED_NF, VOLUMESML_NF, VOLUMEFIREWOOD_NF, VOLUMEBRUSH_NF,
  ID_FRCONDITION, ID_FRPLACEMENT, ID_FRRELIABILITY, ID_FRMEASURES, UNDERGROWTH, DENSITY,
  ID_QCLEANING, ID_QSTATE, ID_QOFFER, CUT_QUALITY,
  USER_CLAIM, INSPECTOR_CLAIM, OTHER_CLAIM, DECISION, ANNEXES) VALUES
  (1, 21, datetime(date('now','localtime','-115 days')), 1, datetime(date('now','localtime','-119 days')), 1, 3, 5, 8, 4, 1, 1, 1, NULL,
   3.1, 0.5, 2.4, 10,
   688.6, 516.5, 206.6, 206.6, 103.3, 123.9, 48.2,
   0, 0, 0, 0, 0, 0, 0,
   2, 2, 2, 1, 'Подрост сохранен на волоках и в окнах.', 0, NULL, NULL, NULL, NULL,
   'С нарушениями согласен.', '', '', 'Лесосека принята с нарушениями, материалы направить для привлечения к ответственности.', 'Абрис лесосеки, перечетная ведомость, фототаблица.'),
  (2, 22, datetime(date('now','localtime','-67 days')), 1, datetime(date('now','localtime','-70 days')), 1, 3, 5, 8, NULL, 1, 8, 10, NULL,
   4.4, 0, 0, 0,
   284.9, 156.7, 14.3, 71.2, 71.2, 99.7, 28.5,
   12.4, 6.4, 0, 2.8, 3.6, 6, 0,
   NULL, NULL, NULL, NULL, NULL, 0.6, 2, 2, 1, 'Равномерное изреживание.',
   'С нарушениями согласен.', '', '', 'Лесосека принята с нарушениями, материалы направить для привлечения к ответственности.', 'Абрис лесосеки, перечетная ведомость, фототаблица.'),
  (3, 23, datetime(date('now','localtime','-117 days')), 1, datetime(date('now','localtime','-121 days')), 1, 2, 6, 9, 4, 1, 4, 6, NULL,
   3.3, 0.4, 2, 10,
   739.1, 554.3, 221.7, 221.7, 110.9, 133, 51.8,
   0, 0, 0, 0, 0, 0, 0,
   1, 2, 1, 2, 'Подрост сохранен на волоках и в окнах.', 0, NULL, NULL, NULL, NULL,
   'Претензий не имею.', '', '', 'Лесосека принята, нарушений не выявлено.', 'Абрис лесосеки, перечетная ведомость.'),
  (4, 24, datetime(date('now','localtime','-107 days')), 1, datetime(date('now','localtime','-112 days')), 1, 2, 6, 7, NULL, 1, 7, 9, NULL,
   2.2, 0, 0, 0,
   123.7, 68, 6.2, 30.9, 30.9, 43.3, 12.4,
   0, 0, 0, 0, 0, 0, 0,
   NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL,
   'С нарушениями согласен.', '', '', 'Лесосека принята с нарушениями, материалы направить для привлечения к ответственности.', 'Абрис лесосеки, перечетная ведомость, фототаблица.'),
  (5, 25, datetime(date('now','localtime','-115 days')), 1, datetime(date('now','localtime','-129 days')), 2, 3, 5, 7, NULL, 1, 8, 10, NULL,
   2.9, 0, 0, 0,
   64.9, 3.2, 0, 0, 3.2, 35.7, 26,
   0, 0, 0, 0, 0, 0, 0,
   NULL, NULL, NULL, NULL, NULL, 0.8, 1, 2, 1, 'Равномерное изреживание.',
   'С нарушениями согласен.', '', '', 'Лесосека принята с нарушениями, материалы направить для привлечения к ответственности.', 'Абрис лесосеки, перечетная ведомость, фототаблица.'),
  (6, 26, datetime(date('now','localtime','-13 days')), 1, datetime(date('now','localtime','-15 days')), 1, 2, 5, 9, 4, 1, 6, 8, NULL,
   3.4, 0.7, 3.9, 8,
   874.9, 656.2, 262.5, 262.5, 131.2, 157.5, 61.2,
   0, 0, 0, 0, 0, 0, 0,
   1, 2, 1, 1, 'Подрост сохранен на волоках и в окнах.', 0, NULL, NULL, NULL, NULL,
   'Претензий не имею.', '', '', 'Лесосека принята, нарушений не выявлено.', 'Абрис лесосеки, перечетная ведомость.'),
  (7, 27, datetime(date('now','localtime','-256 days')), 1, datetime(date('now','localtime','-261 days')), 1, 2, 5, 7, NULL, 1, 1, 1, NULL,
   2.3, 0, 0, 12,
   556.3, 417.3, 166.9, 166.9, 83.5, 100.1, 38.9,
   0, 0, 0, 0, 0, 0, 0,
   NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL,
   'Претензий не имею.', '', '', 'Лесосека принята, нарушений не выявлено.', 'Абрис лесосеки, перечетная ведомость.'),
  (8, 28, datetime(date('now','localtime','-300 days')), 3, datetime(date('now','localtime','-309 days')), 2, 3, 5, 8, NULL, 1, 8, 11, NULL,
   2.1, 0, 0, 0,
   117.3, 64.4, 5.8, 29.3, 29.3, 41.1, 11.8,
   0, 0, 0, 0, 0, 0, 0,
   NULL, NULL, NULL, NULL, NULL, 0.8, 2, 2, 2, 'Равномерное изреживание.',
   'Претензий не имею.', '', '', 'Лесосека принята, нарушений не выявлено.', 'Абрис лесосеки, перечетная ведомость.'),
  (9, 29, datetime(date('now','localtime','-294 days')), 1, datetime(date('now','localtime','-299 days')), 1, 2, 5, 7, 4, 1, 3, 4, NULL,
   2.3, 0.5, 3, 12,
   637.6, 478.2, 191.3, 191.3, 95.6, 114.8, 44.6,
   0, 0, 0, 0, 0, 0, 0,
   2, 2, 1, 2, 'Подрост сохранен на волоках и в окнах.', 0, NULL, NULL, NULL, NULL,
   'Претензий не имею.', '', '', 'Лесосека принята, нарушений не выявлено.', 'Абрис лесосеки, перечетная ведомость.'),
  (10, 30, datetime(date('now','localtime','-268 days')), 3, datetime(date('now','localtime','-271 days')), 1, 2, 5, 8, NULL, 1, 6, 8, NULL,
   2.7, 0, 0, 10,
   718.2, 538.6, 215.4, 215.4, 107.8, 129.3, 50.3,
   0, 0, 0, 0, 0, 0, 0,
   NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL,
   'Претензий не имею.', '', '', 'Лесосека принята, нарушений не выявлено.', 'Абрис лесосеки, перечетная ведомость.');

INSERT INTO VIOLATIONS (ID_VIOLATION, ID_INSPECTION, ID_VIOLATIONTYPE, NOTICE, VOLUME, ID_UNIT) VALUES
  (1, 1, 6, 'Заготовлено сверх допуска 25 куб. м', 25, 2),
  (2, 2, 10, 'Оставлена не вывезенная древесина у погрузочной площадки', 12.4, 2),
  (3, 2, 2, 'Порубочные остатки не уложены на волока', 0.3, 1),
  (4, 4, 4, 'Рубка за пределами визиров у северной границы лесосеки', 0.3, 1),
  (5, 4, 1, 'Повреждены деревья у границы лесосеки', 6, 3),
  (6, 5, 7, 'Объем заготовки ниже допустимого отклонения', 4.1, 2);

