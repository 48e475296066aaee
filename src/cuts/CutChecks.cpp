/*
 * Tests a felling site's values against a fixed table of rules and returns every failed one, in
 * table order, with its number, message, and the page and field it belongs to.
 */
#include "CutChecks.h"

TFailedRules CutChecks(const TCutCheckInput &in)
{
    struct Rule {
        bool fails;
        const char *message;
        const char *page;
        const char *field;
    };
    const int permitYear = in.permitDate.year();
    // The time of day is dropped, so a permit issued at 14:00 on the day the felling term ends
    // does not count as later than that end.
    const TDateTime permitDay = in.permitDate.datePart();
    const TDateTime cutEnd = in.cutEnd.datePart();
    const TDateTime forwardEnd = in.forwardEnd.datePart();
    // For felling year 2024 the permit may date from 2023 to 2025. AreaUnder is compared with the
    // area only when it is in hectares.
    const Rule rules[] = {
        {in.permitNumber.isEmpty(), "Номер л/б не указан. ", "MainPage", "PermitNumberEdit"},
        {permitYear < in.year - 1 || permitYear > in.year + 1, "Дата л/б не соответсвует году рубки. ", "MainPage",
         "PermitDateEdit"},
        {!in.user, "Лесопользователь не указан. ", "MainPage", "UserBox"},
        {!in.district, "Район не указан. ", "MainPage", "DistrictEdit"},
        {!in.subForestry, "Лесничество не указано. ", "MainPage", "SubForestryBox"},
        {in.compartment.isEmpty() || in.stand.isEmpty(), "Квартал или выдел не указаны. ", "MainPage",
         "CompartmentEdit"},
        {in.areaInHectares && in.areaUnder > in.area, "Площадь сохранения подроста больше площади лесосеки.",
         "HarvestPage", "AreaUnderEdit"},
        {permitDay > cutEnd, "Срок окончания заготовки менее срока выписки л/б.", "HarvestPage", "HarvestingDateBox"},
        {in.forwardDateDefined && cutEnd > forwardEnd,
         "Срок окончания вывозки менее срока окончания заготовки древесины.", "HarvestPage", "ForwardingDateBox"},
    };
    TFailedRules failed;
    int number = 0;
    for (const Rule &rule : rules) {
        // Passed rules are counted too, so a number stays tied to its rule: a missing district is
        // reported as 4 even when it fails alone.
        ++number;
        if (rule.fails)
            failed.append({QString::number(number), QString::fromUtf8(rule.message), QString::fromLatin1(rule.page),
                           QString::fromLatin1(rule.field)});
    }
    return failed;
}
