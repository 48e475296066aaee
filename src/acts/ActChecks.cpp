/*
 * Decides whether an act may be saved, working only on the plain values in TActCheckInput, so it
 * touches neither widgets nor the database. ActChecks fills a table with one entry per rule, each
 * condition already worked out, and then copies the failed entries in table order into the result.
 * The act dialog gathers the input, passes the list on to be shown and stops the save when a rule
 * has failed. WholeDaysBetween serves the rule on the notification date.
 */
#include "ActChecks.h"

#include "foundation/BasicTypes.h"

#include <QLocale>
#include <cmath>

namespace {

// Fixed identifiers and limits of the checks.
constexpr int NotificationByHand = 1; // the one means whose date must lie near the inspection
constexpr qint64 MaxNotificationDays = 5;
// A density of 0 counts as not given, while 0.1 itself passes, because rule 18 compares with "less
// than".
constexpr double MinDensity = 0.1;
// Rule 20 compares with "greater than": 0.001 still passes, and 0.002 is the first volume of three
// decimals that needs a violation.
constexpr double NotHauledLimit = 0.001;

} // namespace

qint64 WholeDaysBetween(const TDateTime &a, const TDateTime &b)
{
    // The difference in days becomes whole milliseconds before it is divided. A double may hold
    // five days as 4.9999999999, and cutting that off directly would give 4; rounding first gives
    // 432000000 ms and so 5. The absolute value makes the order of the arguments irrelevant.
    const qint64 ms = std::llround(std::abs(a.value() - b.value()) * 86400000.0);
    // Integer division drops the started day: 5 days and 23 hours are 514800000 ms and give 5, so
    // rule 9 still passes; a full 6 days fails it.
    return ms / 86400000;
}

TFailedRules ActChecks(const TActCheckInput &in)
{
    struct Rule {
        // Text and not a number, because rule 19 is split into 19a and 19b.
        const char *number;
        bool fails;
        QString message;
        const char *page;
        // Name of the dialog's widget to correct, or null when the rule concerns the whole page.
        // It is a plain string, so renaming a widget in the form raises no compile error here.
        const char *field;
    };
    const char *members = "MembersPage";
    const char *state = "StatePage";
    const char *violations = "ViolationsPage";
    const bool inRange = TPercentCalculator::InRange(in.planned, in.cut, in.tolerance);
    // The sign picks between 19a and 19b, so at most one of them fails. Out of range with +15 asks
    // for the violation of 19a, with -15 for that of 19b; inside the range neither applies.
    const double deviation = TPercentCalculator::Percent(in.planned, in.cut);

    // Conditions and messages are evaluated for all rules, failed or not, so an entry must not
    // rely on an earlier one having passed. Rule 8 therefore tests in.power itself, or a missing
    // power would be reported by 7 and 8 together. Rule 10 compares calendar dates, so a
    // notification later on the same day passes.
    const Rule rules[] = {
        {"1", !in.chairman, QStringLiteral("Председатель комисии не указан. "), members, "ChairManBox"},
        {"2", !in.person2, QStringLiteral("Второй член комисии не указан. "), members, "Person2Box"},
        {"3", !in.person3, QStringLiteral("Третий член комисии не указан. "), members, "Person3Box"},
        {"4", !in.otherPerson && in.siteAreaUnder > 0, QStringLiteral("Инженер по лесовосстановлению не указан. "),
         members, "OtherBoxAlt"},
        {"5", !in.director, QStringLiteral("Директор не указан. "), members, "DirectorBox"},
        {"6", !in.userPerson, QStringLiteral("Представитель лесопользователя не указан. "), members, "UserPersonBox"},
        {"7", !in.power, QStringLiteral("Доверенность представителя лесопользователя не указана. "), members,
         "PowerBox"},
        {"8", in.power && !in.powerValid, QStringLiteral("Выбранная доверенность лесопользователя устарела. "),
         members, "PowerBox"},
        {"9",
         in.notificationKind == NotificationByHand && WholeDaysBetween(in.notified, in.actDate) > MaxNotificationDays,
         QStringLiteral("Дата уведомления и дата проведения освидетельствования отличаются более чем на 5 дней. "),
         members, "NotificationDateEdit"},
        {"10", in.notified.date() > in.actDate.date(),
         QStringLiteral("Дата уведомления позже даты проведения освидетельствования. "), members,
         "NotificationDateEdit"},
        {"11", in.undergrowth && !in.frCondition, QStringLiteral("Состояние подроста не указано. "), state,
         "FRConditionBox"},
        {"12", in.undergrowth && !in.frPlacement, QStringLiteral("Размещение подроста не указано. "), state,
         "FRPlacementBox"},
        {"13", in.undergrowth && !in.frReliability,
         QStringLiteral("Надежность воспроизводтсва участка леса не указана. "), state, "FRReliabilityBox"},
        {"14", in.undergrowth && !in.frMeasures,
         QStringLiteral("Необходимые меры по воспроизводству участка леса не указаны. "), state, "FRMeasuresBox"},
        {"15", in.thining && !in.cqCleaning, QStringLiteral("Оценка качества очистки лесосеки не указана. "), state,
         "CQCleaningBox"},
        {"16", in.thining && !in.cqState, QStringLiteral("Состояние насаждения после рубки леса не указано. "), state,
         "CQStateBox"},
        {"17", in.thining && !in.cqOffer,
         QStringLiteral("Предложение по насаждению после проведения рубки леса не указано. "), state, "CQOfferBox"},
        {"18", in.thining && in.density < MinDensity,
         QStringLiteral("Полнота насаждения после проведения рубки леса не указана. "), state, "CQDensityEdit"},
        {"19a", !inRange && deviation > 0 && !in.violationCutOver,
         QStringLiteral("Объем фактической заготовки древесины превышает ")
             + QStringLiteral("установленный допуск, требуется указать нарушение \"Незаконная рубка\". "),
         violations, nullptr},
        {"19b", !inRange && deviation <= 0 && !in.violationCutUnder,
         QStringLiteral("Объем фактической заготовки древесины меньше ")
             + QStringLiteral("допустимого отклонения, требуется указать нарушение ")
             + QStringLiteral("\"Объем заготовленной древесины меньше допустимого отклонения.\" "),
         violations, nullptr},
        {"20", in.notHauled > NotHauledLimit && !in.violationNotHauled,
         QStringLiteral("На лесосеке зафиксирована не вывезенная древесина, требуется указать нарушение \"Не "
                        "вывезенная с лесосеки древесина\" и объем %1 м.куб.")
             .arg(FixedStr(in.notHauled, 3)),
         violations, nullptr},
        {"21", in.areaCut > in.siteArea && !in.violationBoundaries,
         QStringLiteral("Площадь рубки больше площади лесосеки. ")
             + QStringLiteral("Требуется указать нарушение \"Неудовлетворительное состояние границ ")
             + QStringLiteral("лесосеки. Фактическая граница разработанной лесосеки не соответсвует ")
             + QStringLiteral("карте-схеме с обозначенными границами участка лесного фонда, ")
             + QStringLiteral("предоставленного для лесопользования\" "),
         violations, nullptr},
    };
    TFailedRules failed;
    for (const Rule &rule : rules)
        if (rule.fails)
            failed.append({QString::fromLatin1(rule.number), rule.message, QString::fromLatin1(rule.page),
                           rule.field ? QString::fromLatin1(rule.field) : QString()});
    // Empty when no rule failed.
    return failed;
}
