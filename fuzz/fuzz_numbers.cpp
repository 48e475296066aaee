// Numbers and dates as files, fields and the database hand them over: the
// date scale and its ISO text, the felling deadlines, the volume rules and
// the deviation in percent, the number field's parsing and the grids' number
// text. Each value read back from its text is the value written.
#include "FuzzCheck.h"

#include "db/DataListModel.h"
#include "foundation/BasicTypes.h"
#include "foundation/DateTime.h"
#include "widgets/NumberEdit.h"

#include <QApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

QApplication *g_app = nullptr;
NumberEdit *g_edit = nullptr;

QString num(double v)
{
    return QString::number(v, 'g', 17);
}

void checkDateValue(double raw)
{
    const TDateTime d(raw);
    if (d.isEmpty())
        return;
    const QDate date = d.date();
    FUZZ_CHECK(date.isValid() && date.year() >= 1 && date.year() <= 9999, num(raw));
    FUZZ_CHECK(d.time().isValid(), num(raw));
    FUZZ_CHECK(d.datePart() <= d && d.datePart().daysTo(d) == 0 && d.datePart().date() == date, num(raw));
    // The ISO text keeps whole seconds, and reads back as itself.
    const QString iso = d.toIso();
    const TDateTime back = TDateTime::fromIso(iso);
    FUZZ_CHECK(back.toIso() == iso, num(raw) + QLatin1Char(' ') + iso);
    FUZZ_CHECK(std::abs(back.value() - d.value()) <= 1.0 / 86400.0 + 1e-9, num(raw) + QLatin1Char(' ') + iso);
}

void checkEncoded(const int (&v)[10])
{
    const int y = v[0], mo = v[1], dd = v[2], h = v[3], mi = v[4], s = v[5], ms = v[6];
    const QDate date(y, mo, dd);
    const QTime time(h, mi, s, ms);
    const TDateTime e = TDateTime::encode(y, mo, dd, h, mi, s, ms);
    const QString what = QStringLiteral("%1-%2-%3 %4:%5:%6.%7").arg(y).arg(mo).arg(dd).arg(h).arg(mi).arg(s).arg(ms);
    if (!date.isValid() || y < 1 || y > 9999) {
        FUZZ_CHECK(e.isEmpty(), what);
        return;
    }
    if (e.isEmpty()) { // day zero at midnight is the empty date itself
        FUZZ_CHECK(date == QDate(1899, 12, 30) && (!time.isValid() || time == QTime(0, 0)), what);
        return;
    }
    FUZZ_CHECK(e.date() == date, what + QLatin1Char(' ') + e.toIso());
    FUZZ_CHECK(!time.isValid() || e.time() == time, what + QLatin1Char(' ') + e.time().toString(Qt::ISODateWithMs));
    const TDateTime wholeSeconds = time.isValid() ? TDateTime::encode(y, mo, dd, h, mi, s) : TDateTime::encode(y, mo, dd);
    FUZZ_CHECK(TDateTime::fromIso(e.toIso()) == wholeSeconds, what + QLatin1Char(' ') + e.toIso());

    const int days = v[7] % 4000000;
    const TDateTime later = e.addDays(days);
    if (!later.isEmpty()) {
        FUZZ_CHECK(e.daysTo(later) == days && later.time() == e.time(), what + QStringLiteral(" + %1").arg(days));
        FUZZ_CHECK(later.date() == date.addDays(days), what + QStringLiteral(" + %1").arg(days));
    }
    const int months = v[8] % 120000;
    const TDateTime shifted = e.addMonths(months);
    const QDate expected = date.addMonths(months);
    if (expected.isValid() && expected.year() >= 1 && expected.year() <= 9999 && expected != QDate(1899, 12, 30)) {
        FUZZ_CHECK(shifted.date() == expected && shifted.time() == e.time(),
                   what + QStringLiteral(" + %1 months: %2").arg(months).arg(shifted.toIso()));
    }

    // The felling year's deadlines: the felling ends on 31 December, the
    // hauling by default on 31 March of the next year.
    TDateCreator creator;
    creator.PermitDate = e;
    creator.ForwardDateDef = v[9] % 2 == 0;
    FUZZ_CHECK(creator.Year() == y, what);
    FUZZ_CHECK(creator.CutEnd() == TDateTime::encode(y, 12, 31), what);
    FUZZ_CHECK(creator.CutEnd() >= e.datePart(), what);
    if (y < 9999)
        FUZZ_CHECK(creator.ForwardEnd() >= creator.CutEnd(), what + QLatin1Char(' ') + creator.ForwardEnd().toIso());
}

void checkIsoText(const QString &text)
{
    const TDateTime r = TDateTime::fromIso(text);
    if (r.isEmpty())
        return;
    FUZZ_CHECK(r.date().isValid(), text);
    FUZZ_CHECK(TDateTime::fromIso(r.toIso()).toIso() == r.toIso(), text + QLatin1Char(' ') + r.toIso());
}

// "+12,3%": a sign unless the deviation rounds to nothing (a plus stays for a
// tiny rise), whole percent, the locale's decimal point, one digit.
void checkPercent(double plan, double fact, int tolerance)
{
    const QString what = QStringLiteral("plan %1, fact %2").arg(num(plan), num(fact));
    const double d = TPercentCalculator::Percent(plan, fact);
    const QString text = TPercentCalculator::PercentStr(plan, fact);
    FUZZ_CHECK(std::isfinite(d), what + QStringLiteral(": %1").arg(num(d)));
    static const QRegularExpression comma(QStringLiteral("^([+-]?)([0-9]+),([0-9])%$"));
    static const QRegularExpression point(QStringLiteral("^([+-]?)([0-9]+)\\.([0-9])%$"));
    FUZZ_CHECK(QLocale().decimalPoint() == QStringLiteral(",") || QLocale().decimalPoint() == QStringLiteral("."),
               QLocale().decimalPoint());
    const QRegularExpression &shape = QLocale().decimalPoint() == QStringLiteral(",") ? comma : point;
    const QRegularExpressionMatch m = shape.match(text);
    FUZZ_CHECK(m.hasMatch(), what + QStringLiteral(": ") + text);
    const double shown = (m.captured(2) + QLatin1Char('.') + m.captured(3)).toDouble();
    FUZZ_CHECK(std::abs(shown - std::abs(d)) <= 0.05 + std::abs(d) * 1e-15,
               what + QStringLiteral(": %1 for %2").arg(text, num(d)));
    const QString sign = m.captured(1);
    FUZZ_CHECK(d > 0 ? sign == QStringLiteral("+") : (shown == 0 ? sign.isEmpty() : sign == QStringLiteral("-")),
               what + QStringLiteral(": %1 for %2").arg(text, num(d)));

    // A planned volume is always in range of itself, and a wider tolerance keeps a fact in range.
    FUZZ_CHECK(TPercentCalculator::InRange(plan, plan, tolerance), what);
    if (TPercentCalculator::InRange(plan, fact, tolerance))
        FUZZ_CHECK(TPercentCalculator::InRange(plan, fact, tolerance < 0 ? tolerance - 1 : tolerance + 1), what);
}

void checkSums(const double (&v)[5])
{
    TPercentCalculator calc;
    calc.SetValues(v[0], v[1], v[2], v[3], v[4]);
    const QString what = QStringLiteral("%1 %2 %3 %4 %5").arg(num(v[0]), num(v[1]), num(v[2]), num(v[3]), num(v[4]));
    FUZZ_CHECK(std::isfinite(calc.Total()) && calc.Total() >= calc.Timber() && calc.Timber() >= 0, what);
}

// The number field: a value set shows as its text and that text reads back
// as the value; whatever is typed ends as a value within the bounds, shown
// as the field writes it.
void checkNumberEdit(int variant, double v, const QString &typed)
{
    NumberEdit &edit = *g_edit; // its pattern follows the locale at setDecimals
    edit.setRange(variant & 4 ? -1e12 : 0.0, variant & 8 ? 1e6 : 1e12);
    edit.setDecimals(variant & 3);
    edit.setValue(v);
    // What the field shows can be typed into it again.
    const auto *validator = qobject_cast<const QRegularExpressionValidator *>(edit.validator());
    FUZZ_CHECK(validator && validator->regularExpression().isValid(),
               validator ? validator->regularExpression().pattern() + QLatin1Char(' ')
                               + validator->regularExpression().errorString()
                         : QString());
    QString shownText = edit.text();
    int cursor = 0;
    FUZZ_CHECK(validator->validate(shownText, cursor) == QValidator::Acceptable, shownText);
    double back = 0;
    FUZZ_CHECK(edit.value() >= edit.minimum() && edit.value() <= edit.maximum(), num(v));
    FUZZ_CHECK(edit.parse(edit.text(), &back) && back == edit.value(),
               num(v) + QStringLiteral(" shown as ") + edit.text() + QStringLiteral(" read as ") + num(back));

    double parsed = 0;
    const bool ok = edit.parse(typed, &parsed);
    edit.setText(typed);
    Q_EMIT edit.editingFinished();
    const QString what = typed + QStringLiteral(" -> ") + edit.text();
    FUZZ_CHECK(edit.value() >= edit.minimum() && edit.value() <= edit.maximum(), what);
    FUZZ_CHECK(edit.text() == edit.format(edit.value()), what);
    if (ok && parsed >= edit.minimum() && parsed <= edit.maximum())
        FUZZ_CHECK(std::abs(edit.value() - parsed) <= 0.5 * std::pow(10.0, -edit.decimals()) + std::abs(parsed) * 1e-15,
                   what);
}

// A grid's number: three decimals at most, no trailing zeros, and it reads
// back (in the locale) as the value to those decimals.
void checkDisplayText(double v)
{
    if (!std::isfinite(v))
        return;
    const QString text = TDataListModel::displayText(QVariant(v));
    bool ok = false;
    const double back = QLocale().toDouble(text, &ok);
    FUZZ_CHECK(ok, num(v) + QStringLiteral(" shown as ") + text);
    FUZZ_CHECK(std::abs(back - v) <= 0.0005 + std::abs(v) * 1e-15, num(v) + QStringLiteral(" shown as ") + text);
    FUZZ_CHECK(!text.endsWith(QLocale().decimalPoint()), text);
    const qsizetype point = text.indexOf(QLocale().decimalPoint());
    if (point >= 0)
        FUZZ_CHECK(text.size() - point - 1 <= 3 && !text.endsWith(QLatin1Char('0')), text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_numbers";
    static char *argv[] = {name, nullptr};
    g_app = new QApplication(argc, argv); // these live as long as the process
    g_edit = new NumberEdit;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Values separated by ';' or line breaks. Each is read as a date text and
    // typed into a number field; those that are numbers are also a date value
    // and a grid's number, and in runs they are planned and cut volumes with a
    // tolerance, the five assortments, and the parts of a date with a shift.
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QRegularExpression separator(QStringLiteral("[;\n]"));
    const QStringList tokens = input.split(separator).mid(0, 64);
    // Every user's machine is Russian; the C locale's point must work as well.
    for (const QLocale &locale : {QLocale(QLocale::Russian, QLocale::Russia), QLocale::c()}) {
        QLocale::setDefault(locale);
        QList<double> numbers;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const QString token = tokens[i].trimmed();
            checkIsoText(token);
            bool ok = false;
            const double v = token.toDouble(&ok);
            // Setting a field's bounds compiles its pattern: the first values are plenty.
            if (i < 8)
                checkNumberEdit(int(i), ok ? v : 0.0, token);
            if (!ok)
                continue;
            numbers << v;
            checkDateValue(v);
            checkDisplayText(v);
        }
        // Whole numbers as they come, saturated: a tolerance, a year, a shift.
        const auto whole = [](double x) {
            return std::isnan(x) ? 0
                                 : int(std::clamp(x, double(std::numeric_limits<int>::min()),
                                                  double(std::numeric_limits<int>::max())));
        };
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            checkPercent(numbers[i], numbers.value(i + 1), whole(numbers.value(i + 2)) % 1000);
            if (i + 5 <= numbers.size())
                checkSums({numbers[i], numbers[i + 1], numbers[i + 2], numbers[i + 3], numbers[i + 4]});
            int parts[10] = {};
            for (int k = 0; k < 10; ++k)
                parts[k] = whole(numbers.value(i + k));
            checkEncoded(parts);
        }
    }
    return 0;
}
