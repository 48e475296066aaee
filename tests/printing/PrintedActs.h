/*
 * Fills a test database with everything that two printed acts draw on, by plain inserts in the
 * order of dependence: users and their persons, powers, forestry persons, cuts, then inspections
 * and violations that refer to them. The ids are written out and tie the rows together, so a
 * change to one id has to be followed through the later statements. Call it once for a database: a
 * second call would clash with the first rows or double them.
 */
#pragma once

#include "support/TestDatabase.h"

// Two acts on fixed dates, so that the printed text never changes with the day:
// act 1 with three violations, act 2 (a thinning) with none. Everything else
// comes from the reference rows of a new installation.
inline void AddPrintedActs(const TestDatabase &db)
{
    db.exec("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'ООО «Нарочанский лес»'), (2, 'ЧТУП «БелЛесТорг»')");
    // Person 1 belongs to user 1 and person 2 to user 2; the powers below follow the same
    // numbering.
    db.exec("INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) VALUES "
            "(1, 1, 17, 'Ковальчук', 'Андрей', 'Викторович'), (2, 2, 16, 'Жук', 'Ольга', 'Николаевна')");
    db.exec("INSERT INTO POWERS (ID_POFATTORNEY, ID_USERPERSON, NUMBER, DATE, DATE_END) VALUES "
            "(1, 1, '112', '2024-01-10 00:00:00', '2025-01-10 00:00:00'), "
            "(2, 2, '7/Д', '2024-02-01 00:00:00', '2025-02-01 00:00:00')");
    // All five share forestry 61, the one both cuts name. The inspections refer to them by id as
    // chairman, members, other person and director.
    db.exec("INSERT INTO PERSONS (ID_PERSON, ID_FORESTRY, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) VALUES "
            "(1, 61, 1, 'Гайдук', 'Василий', 'Иванович'), "
            "(2, 61, 5, 'Куприянова', 'Елена', 'Васильевна'), "
            "(3, 61, 15, 'Навроцкий', 'Геннадий', 'Петрович'), "
            "(4, 61, 13, 'Адамович', 'Юрий', 'Степанович'), "
            "(5, 61, 6, 'Трофимчик', 'Наталья', 'Ивановна')");
    // The volumes add up, and should after an edit. Cut 1: 143.9 + 143.9 + 72 = 359.8 timber, and
    // 359.8 + 86.4 + 33.6 = 479.8 in all. Cut 2: 12.9 + 64.3 + 64.3 = 141.5, and 141.5 + 90 + 25.7
    // = 257.2.
    db.exec("INSERT INTO CUTS (ID_CUT, YEAR, ID_REGION, ID_DISTRICT, ID_FORESTRY, ID_SUBFORESTRY, COMPARTMENT, "
            "STAND, CUT, PERMIT_NUMBER, PERMIT_DATE, ID_USER, ID_CUTKIND, ID_CUTTYPE, ID_ACCOUNTINGTYPE, "
            "ID_CLEANING, AREA, VOLUME, VOLUMETIMBER, VOLUMEBIG, VOLUMEMED, VOLUMESML, VOLUMEFIREWOOD, "
            "VOLUMEBRUSH, AREAUNDER, AREAHA, AMOUNTUNDER, AMOUNTPIECES, TREES, CUT_END, FORWARD_DATE_DEF, "
            "FORWARD_END, FORWARDED, INSPECTED, CLOSED) VALUES "
            "(1, 2024, 4, 11, 61, 519, '15', '31', 2, '1328', '2024-02-05 00:00:00', 1, 1, 1, 1, 3, "
            "3.1, 479.8, 359.8, 143.9, 143.9, 72, 86.4, 33.6, 0.4, 1, 3.1, 1, 5, "
            "'2024-12-31 00:00:00', 1, '2025-03-31 00:00:00', 1, 1, 0), "
            "(2, 2024, 4, 11, 61, 517, '113', '29', 1, '1266', '2024-03-12 00:00:00', 2, 9, 2, 4, 3, "
            "4.4, 257.2, 141.5, 12.9, 64.3, 64.3, 90, 25.7, 0, 0, 0, 0, 0, "
            "'2024-12-31 00:00:00', 1, '2025-03-31 00:00:00', 1, 1, 0)");
    // Both rows belong to cut 1 and differ in OPERATION; cut 2 has none.
    db.exec("INSERT INTO CLEANING (ID_CLEANING, ID_CUT, ID_CLEANINGTYPE, OPERATION) VALUES "
            "(1, 1, 1, 0), (2, 1, 2, 1)");
    // The acts fill opposite columns: act 1 has the ID_FR values and UNDERGROWTH, act 2 has
    // DENSITY, the ID_Q values and CUT_QUALITY, so each leaves blank what the other prints.
    // ID_USER is NULL in both, but ID_CUT and ID_USERPERSON still lead to the user. In act 1 the
    // _NF volumes add up: 0 + 2.8 + 3.6 = 6.4, and 6.4 + 6 + 0 = 12.4.
    db.exec("INSERT INTO INSPECTIONS (ID_INSPECTION, ID_CUT, DATE, ID_INSPECTIONTYPE, NOTIFICATION_DATE, "
            "ID_NOTIFICATION, ID_CHAIRMAN, ID_PERSON2, ID_PERSON3, ID_OTHERPERSON, ID_DIRECTOR, ID_USERPERSON, "
            "ID_POWER, ID_USER, AREA_CUT, AREAUNDER_CUT, AMOUNTUNDER_CUT, TREES, "
            "VOLUME_CUT, VOLUMETIMBER_CUT, VOLUMEBIG_CUT, VOLUMEMED_CUT, VOLUMESML_CUT, VOLUMEFIREWOOD_CUT, "
            "VOLUMEBRUSH_CUT, VOLUME_NF, VOLUMETIMBER_NF, VOLUMEBIG_NF, VOLUMEMED_NF, VOLUMESML_NF, "
            "VOLUMEFIREWOOD_NF, VOLUMEBRUSH_NF, ID_FRCONDITION, ID_FRPLACEMENT, ID_FRRELIABILITY, ID_FRMEASURES, "
            "UNDERGROWTH, DENSITY, ID_QCLEANING, ID_QSTATE, ID_QOFFER, CUT_QUALITY, "
            "USER_CLAIM, INSPECTOR_CLAIM, OTHER_CLAIM, DECISION, ANNEXES) VALUES "
            "(1, 1, '2025-04-14 00:00:00', 1, '2025-04-10 00:00:00', 1, 2, 3, 4, 5, 1, 1, 1, NULL, "
            "3.3, 0.5, 2.4, 10, 688.6, 516.5, 206.6, 206.6, 103.3, 123.9, 48.2, "
            "12.4, 6.4, 0, 2.8, 3.6, 6, 0, 2, 2, 1, 2, 'Подрост сохранен на волоках и в окнах.', 0, "
            "NULL, NULL, NULL, '', "
            "'С нарушениями согласен.', '', '', "
            "'Лесосека принята с нарушениями, материалы направить для привлечения к ответственности.', "
            "'Абрис лесосеки, перечетная ведомость, фототаблица.'), "
            "(2, 2, '2025-05-20 00:00:00', 3, '2025-05-16 00:00:00', 2, 3, 2, 4, NULL, 1, 2, 2, NULL, "
            "4.4, 0, 0, 0, 256.9, 141.3, 12.9, 64.2, 64.2, 90, 25.7, "
            "0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, 0.6, 2, 2, 1, 'Равномерное изреживание.', "
            "'Претензий не имею.', '', '', 'Лесосека принята, нарушений не выявлено.', "
            "'Абрис лесосеки, перечетная ведомость.')");
    // All three rows name inspection 1, which leaves act 2 without violations. The 12.4 of the
    // second row equals VOLUME_NF of act 1, so the two should change together.
    db.exec("INSERT INTO VIOLATIONS (ID_VIOLATION, ID_INSPECTION, ID_VIOLATIONTYPE, NOTICE, VOLUME, ID_UNIT) VALUES "
            "(1, 1, 6, 'Заготовлено сверх допуска 25 куб. м', 25, 2), "
            "(2, 1, 10, 'Оставлена не вывезенная древесина у погрузочной площадки', 12.4, 2), "
            "(3, 1, 4, 'Рубка за пределами визиров у северной границы лесосеки', 0.3, 1)");
}
