/*
 * Shows the recorded changes of database rows, either for one record or as a journal that can be
 * filtered, exported and used to restore rows. An entry keeps its values as JSON, and
 * THistoryValues::text turns one value into readable text for both paths. RecordHistoryLines makes
 * one line per column for the dialog of ShowRecordHistory, while journalCells folds a whole entry
 * into one row for the journal's model and for JournalTable. Those two also share journalSql, so
 * the grid and the exported files obey the same filter rules and order. AddRecordHistoryButton
 * links an existing dialog to the history of its record. The windows work on
 * DBModule->MainConnection, which must be open before they are shown.
 */
#include "widgets/HistoryWindow.h"

#include "db/DBMain.h"
#include "db/DataList.h"
#include "db/Engine.h"
#include "db/History.h"
#include "db/HistoryOptions.h"
#include "foundation/FileUtils.h"
#include "db/SqlError.h"
#include "foundation/Errors.h"
#include "foundation/Messages.h"
#include "widgets/Command.h"
#include "widgets/GridExport.h"
#include "widgets/XlsxBook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QSqlRecord>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QBoxLayout>

namespace {

using Captions = QHash<QString, QString>;

// The names of the dialogs' fields; a column no dialog shows keeps a plain name.
const QHash<QString, Captions> &captions()
{
    // Keyed by table first because one column name means different things in different tables:
    // ID_CUT is "Код" in CUTS but "Лесосека" in CLEANING, and NAME is "Имя" in PERSONS but
    // "Название" in POSTS. Both keys are matched exactly, in upper case.
    static const QHash<QString, Captions> all{
        {QStringLiteral("INSPECTIONS"),
         {{"ID_INSPECTION", "Код"}, {"ID_CUT", "Лесосека"}, {"DATE", "Дата проведения"},
          {"ID_INSPECTIONTYPE", "Вид освидетельствования"}, {"ID_CHAIRMAN", "Председатель"},
          {"ID_PERSON2", "Представитель 2"}, {"ID_PERSON3", "Представитель 3"}, {"ID_OTHERPERSON", "Другие"},
          {"ID_DIRECTOR", "Руководитель"}, {"ID_USERPERSON", "Представитель"}, {"ID_POWER", "Доверенность"},
          {"ID_USER", "Лесопользователь"}, {"NOTIFICATION_DATE", "Дата извещения"},
          {"ID_NOTIFICATION", "Способ извещения"}, {"AREA_CUT", "Площадь по справке"},
          {"AREAUNDER_CUT", "Подрост: площадь"}, {"AMOUNTUNDER_CUT", "Подрост: количество"}, {"TREES", "Деревья"},
          {"VOLUME_CUT", "Вырублено: ВСЕГО"}, {"VOLUMETIMBER_CUT", "Вырублено: в т.ч. деловой"},
          {"VOLUMEBIG_CUT", "Вырублено: крупной"}, {"VOLUMEMED_CUT", "Вырублено: средней"},
          {"VOLUMESML_CUT", "Вырублено: мелкой"}, {"VOLUMEFIREWOOD_CUT", "Вырублено: дров"},
          {"VOLUMEBRUSH_CUT", "Вырублено: хвороста"}, {"VOLUME_NF", "Не вывезено: ВСЕГО"},
          {"VOLUMETIMBER_NF", "Не вывезено: в т.ч. деловой"}, {"VOLUMEBIG_NF", "Не вывезено: крупной"},
          {"VOLUMEMED_NF", "Не вывезено: средней"}, {"VOLUMESML_NF", "Не вывезено: мелкой"},
          {"VOLUMEFIREWOOD_NF", "Не вывезено: дров"}, {"VOLUMEBRUSH_NF", "Не вывезено: хвороста"},
          {"ID_FRCONDITION", "Общее состояние"}, {"ID_FRPLACEMENT", "Размещение"},
          {"ID_FRRELIABILITY", "Надежность воз."}, {"ID_FRMEASURES", "Необходимые меры"},
          {"UNDERGROWTH", "Подрост: дополнительно"}, {"DENSITY", "Полнота после рубки"},
          {"ID_QCLEANING", "Очистка лесосеки"}, {"ID_QSTATE", "Состояние насаждения"}, {"ID_QOFFER", "Предложения"},
          {"CUT_QUALITY", "Качество рубки: дополнительно"}, {"USER_CLAIM", "Замечания лесопользователя"},
          {"INSPECTOR_CLAIM", "Замечания проверяющего"}, {"OTHER_CLAIM", "Другие замечания"},
          {"DECISION", "Решение"}, {"ANNEXES", "Приложения"}}},
        {QStringLiteral("CUTS"),
         {{"ID_CUT", "Код"}, {"PERMIT_NUMBER", "Номер"}, {"PERMIT_DATE", "Дата выдачи"}, {"YEAR", "Год"},
          {"ID_USER", "Лесопользователь"}, {"ID_REGION", "Область"}, {"ID_DISTRICT", "Район"},
          {"ID_FORESTRY", "Лесхоз"}, {"ID_SUBFORESTRY", "Лесничество"}, {"COMPARTMENT", "Квартал"},
          {"STAND", "Выдел"}, {"CUT", "Лесосека"}, {"ID_CUTKIND", "Вид рубки"}, {"ID_CUTTYPE", "Способ рубки"},
          {"ID_ACCOUNTINGTYPE", "Способ учета"}, {"ID_CLEANING", "Способ очистки"},
          {"INSPECTED", "Лесосека освидетельствована"}, {"AREA", "Площадь"}, {"VOLUME", "Объем"},
          {"VOLUMETIMBER", "в т.ч. деловой"}, {"VOLUMEBIG", "крупной"}, {"VOLUMEMED", "средней"},
          {"VOLUMESML", "мелкой"}, {"VOLUMEFIREWOOD", "Дров"}, {"VOLUMEBRUSH", "Хвороста"},
          {"FORWARDED", "Древесина вывезена"}, {"CLOSED", "Работа завершена (лесосека \"закрыта\")"},
          {"AREAHA", "Использовать площадь"}, {"AREAUNDER", "Площадь (га) или % от площади лесосеки"},
          {"AMOUNTPIECES", "Использовать количество"},
          {"AMOUNTUNDER", "Количество (тыс.шт.) или % от количества до рубки"},
          {"TREES", "Количество подлежащих сохранению деревьев (шт.)"}, {"CUT_END", "Заготовка до"},
          {"FORWARD_DATE_DEF", "Установлен срок вывозки"}, {"FORWARD_END", "Вывозка до"}}},
        {QStringLiteral("CLEANING"),
         {{"ID_CLEANING", "Код"}, {"ID_CUT", "Лесосека"}, {"ID_CLEANINGTYPE", "Способ очистки"},
          {"OPERATION", "Основной"}}},
        {QStringLiteral("VIOLATIONS"),
         {{"ID_VIOLATION", "Код"}, {"ID_INSPECTION", "Акт"}, {"ID_VIOLATIONTYPE", "Нарушение"},
          {"NOTICE", "Примечание"}, {"VOLUME", "Размер"}, {"ID_UNIT", "Ед. изм."}}},
        {QStringLiteral("USERS"), {{"ID_USER", "Код"}, {"NAME", "Наименование"}}},
        {QStringLiteral("USERPERSONS"),
         {{"ID_USERPERSON", "Код"}, {"ID_USER", "Лесопользователь"}, {"ID_POST", "Должность"},
          {"FAMILY_NAME", "Фамилия"}, {"NAME", "Имя"}, {"PATRO_NAME", "Отчество"}}},
        {QStringLiteral("PERSONS"),
         {{"ID_PERSON", "Код"}, {"ID_FORESTRY", "Лесхоз"}, {"ID_POST", "Должность"}, {"FAMILY_NAME", "Фамилия"},
          {"NAME", "Имя"}, {"PATRO_NAME", "Отчество"}}},
        {QStringLiteral("POWERS"),
         {{"ID_POFATTORNEY", "Код"}, {"ID_USERPERSON", "Представитель"}, {"NUMBER", "Номер"}, {"DATE", "Дата"},
          {"DATE_END", "Окончание"}}},
        {QStringLiteral("POSTS"), {{"ID_POST", "ID"}, {"NAME", "Название"}}},
        {QStringLiteral("HISTORY"), {{"BEFORE", "Записи до"}, {"COUNT", "Удалено записей"}}},
    };
    return all;
}

// Reference keys and the statement that names the row they point at.
const QHash<QString, QString> &references()
{
    // Shared by the five columns that point into PERSONS under different names.
    static const QString person = QStringLiteral(
        "SELECT FAMILY_NAME || ' ' || NAME || ' ' || PATRO_NAME FROM PERSONS WHERE ID_PERSON = :K");
    // THistoryValues::text relies on the shape of these statements: one parameter named :K for the
    // key, and the name in the first selected column. The map is keyed by the referring column,
    // whose name may differ from the key in the target table, as with ID_POWER, which is looked up
    // by ID_POFATTORNEY.
    static const QHash<QString, QString> all{
        {"ID_USER", "SELECT NAME FROM USERS WHERE ID_USER = :K"},
        {"ID_POST", "SELECT NAME FROM POSTS WHERE ID_POST = :K"},
        {"ID_CHAIRMAN", person},
        {"ID_PERSON2", person},
        {"ID_PERSON3", person},
        {"ID_OTHERPERSON", person},
        {"ID_DIRECTOR", person},
        {"ID_USERPERSON", "SELECT FAMILY_NAME || ' ' || NAME || ' ' || PATRO_NAME FROM USERPERSONS WHERE ID_USERPERSON = :K"},
        {"ID_POWER", "SELECT NUMBER FROM POWERS WHERE ID_POFATTORNEY = :K"},
        {"ID_REGION", "SELECT NAME FROM REGIONS WHERE ID_REGION = :K"},
        {"ID_DISTRICT", "SELECT NAME FROM DISTRICTS WHERE ID_DISTRICT = :K"},
        {"ID_FORESTRY", "SELECT NAME FROM FORESTRES WHERE ID_FORESTRY = :K"},
        {"ID_SUBFORESTRY", "SELECT NAME FROM SUBFORESTRES WHERE ID_SUBFORESTRY = :K"},
        {"ID_CUTKIND", "SELECT NAME FROM CUTKIND WHERE ID_CUTKIND = :K"},
        {"ID_CUTTYPE", "SELECT NAME FROM CUTTYPES WHERE ID_CUTTYPE = :K"},
        {"ID_ACCOUNTINGTYPE", "SELECT NAME FROM ACCOUNTINGTYPES WHERE ID_ACCOUNTINGTYPE = :K"},
        {"ID_CLEANINGTYPE", "SELECT NAME FROM CLEANINGTYPES WHERE ID_CLEARINGTYPE = :K"},
        {"ID_INSPECTIONTYPE", "SELECT NAME FROM INSPECTIONTYPES WHERE ID_INSPECTIONTYPE = :K"},
        {"ID_NOTIFICATION", "SELECT NAME FROM NOTIFICATIONS WHERE ID_NOTIFICATION = :K"},
        {"ID_FRCONDITION", "SELECT NAME FROM FRCONDITIONS WHERE ID_CONDITION = :K"},
        {"ID_FRPLACEMENT", "SELECT NAME FROM FRPLACEMENTS WHERE ID_PLAICEMENT = :K"},
        {"ID_FRRELIABILITY", "SELECT NAME FROM FRRELIABILITES WHERE ID_RELIABILITY = :K"},
        {"ID_FRMEASURES", "SELECT NAME FROM FRMEASURES WHERE ID_MEASURE = :K"},
        {"ID_QCLEANING", "SELECT NAME FROM CQCLEANINGS WHERE ID_CQCLEANING = :K"},
        {"ID_QSTATE", "SELECT NAME FROM CQSTATES WHERE ID_STATE = :K"},
        {"ID_QOFFER", "SELECT NAME FROM CQOFFERS WHERE ID_OFFER = :K"},
        {"ID_VIOLATIONTYPE", "SELECT NAME FROM VIOLATIONTYPES WHERE ID_VIOLATION = :K"},
        {"ID_UNIT", "SELECT NAME FROM UNITS WHERE ID_UNIT = :K"},
    };
    return all;
}

// Numeric columns shown as "да" or "нет". They are matched by column name alone, whatever the
// table, so a column added here must be a flag in every table whose history has it.
const QStringList kFlags{QStringLiteral("INSPECTED"),    QStringLiteral("FORWARDED"), QStringLiteral("CLOSED"),
                         QStringLiteral("AREAHA"),       QStringLiteral("AMOUNTPIECES"),
                         QStringLiteral("FORWARD_DATE_DEF"), QStringLiteral("OPERATION")};

// The key of the table a row is, or the key of a row it belongs to, stays a number.
bool ownKey(const QString &table, const QString &column)
{
    // KeyOf throws for a table it has no key for. Such a table has no own key to protect, so its
    // columns may still be resolved to names.
    try {
        return History::KeyOf(table) == column;
    } catch (const AppError &) {
        return false;
    }
}

// The columns of an entry in the order the table has them (as its dialog
// shows them, mostly); a column the table no longer has comes last.
QStringList orderedColumns(const QSqlDatabase &db, const QString &table, const QJsonObject &values)
{
    // An entry's values are a JSON object, which does not keep the order of the table's fields, so
    // the order is taken from the database's present definition of the table.
    QStringList columns;
    const QSqlRecord fields = db.record(CatalogName(db, table));
    for (int i = 0; i < fields.count(); ++i) {
        // The entry's keys are looked up in upper case, whatever case the driver reports field
        // names in.
        const QString name = fields.fieldName(i).toUpper();
        if (values.contains(name))
            columns << name;
    }
    // Picks up what the first loop did not match, so a value recorded for a column since dropped
    // is still shown. If the table itself can't be described, the record is empty and all the
    // columns come from here.
    for (const QString &name : values.keys())
        if (!columns.contains(name))
            columns << name;
    return columns;
}

// Folds an entry into one line of text. A changed entry gives "caption: old → new" for each
// column, the others "caption: value", joined by "; ". A change of VOLUME in CUTS from 10 to 12
// reads "Объем: 10 → 12".
QString changesText(THistoryValues &values, const History::Entry &e)
{
    QStringList parts;
    for (const QString &column : orderedColumns(values.database(), e.table, e.values)) {
        const QJsonValue v = e.values.value(column);
        const QString caption = HistoryColumnCaption(e.table, column);
        // The value of a changed column is an array, the old value at 0 and the new one at 1.
        // Entries of the other kinds hold the bare value, and there nulls and empty strings are
        // left out to keep the line short; a zero is still shown.
        if (e.kind == History::Changed) {
            const QJsonArray pair = v.toArray();
            parts << QStringLiteral("%1: %2 → %3")
                         .arg(caption, values.text(e.table, column, pair.at(0)), values.text(e.table, column, pair.at(1)));
        } else if (!v.isNull() && !(v.isString() && v.toString().isEmpty())) {
            parts << QStringLiteral("%1: %2").arg(caption, values.text(e.table, column, v));
        }
    }
    return parts.join(QStringLiteral("; "));
}

// Turns 2024-03-05 14:07:09 into 05.03.2024 14:07:09. A stamp in another form is returned
// unchanged, so it is shown as stored instead of as a blank.
QString stampText(const QString &stamp)
{
    const QDateTime t = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : stamp;
}

QString userText(const QString &login, const QString &computer)
{
    return computer.isEmpty() ? login : QStringLiteral("%1 (%2)").arg(login, computer);
}

// The order here is the order of the cells in journalCells. The number of titles is also the
// model's column count, and ExportJournal gives one width for each, so a new column must be added
// in all three places.
const QStringList kJournalTitles{QStringLiteral("Дата и время"), QStringLiteral("Пользователь"),
                                 QStringLiteral("Компьютер"),    QStringLiteral("Таблица"),
                                 QStringLiteral("Код записи"),   QStringLiteral("Действие"),
                                 QStringLiteral("Изменения")};

// Builds the journal's statement and puts the values it needs into binds, adding a condition only
// for the parts of the filter that are set. An invalid date, an empty login and kind 0 each mean
// no restriction. The selected fields are what History::EntryFrom is given to build an entry from,
// both in the model and in JournalTable.
QString journalSql(const TJournalFilter &filter, QVariantMap &binds)
{
    QStringList where;
    if (filter.from.isValid()) {
        where << QStringLiteral("STAMP >= :FROM");
        binds.insert(QStringLiteral("FROM"), filter.from.toString(Qt::ISODate));
    }
    // The last day counts in full, so the bound is the start of the next day and is exclusive.
    // With "to" at 31.03.2024 the value bound is 2024-04-01, and an entry stamped 2024-03-31
    // 23:59:59 is still included.
    if (filter.to.isValid()) {
        where << QStringLiteral("STAMP < :TO");
        binds.insert(QStringLiteral("TO"), filter.to.addDays(1).toString(Qt::ISODate));
    }
    if (!filter.login.isEmpty()) {
        where << QStringLiteral("LOGIN = :LOGIN");
        binds.insert(QStringLiteral("LOGIN"), filter.login);
    }
    if (filter.kind != 0) {
        where << QStringLiteral("KIND = :KIND");
        binds.insert(QStringLiteral("KIND"), filter.kind);
    }
    return QStringLiteral("SELECT ID_HISTORY, STAMP, LOGIN, COMPUTER, TABLE_NAME, ROW_KEY, KIND, VALUES_JSON FROM HISTORY")
           + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
           + QStringLiteral(" ORDER BY ID_HISTORY DESC");
}


// Makes the texts of one journal row in the order of kJournalTitles. Key 0 stands for an entry
// without a single record and leaves its cell empty.
QStringList journalCells(THistoryValues &values, const History::Entry &e)
{
    return {stampText(e.stamp), e.login, e.computer, HistoryTableCaption(e.table),
            e.key == 0 ? QString() : QString::number(e.key), History::KindText(e.kind), changesText(values, e)};
}

// The journal's rows, read as the view scrolls: the first screen comes at
// once however long the history is.
class TJournalModel : public QSqlQueryModel
{
public:
    // FValues takes its connection from db before db is moved into FDb. This works because members
    // are initialised in the order they are declared, so FValues must stay declared ahead of FDb.
    TJournalModel(QSqlDatabase db, QObject *parent) : QSqlQueryModel(parent), FValues(db), FDb(std::move(db)) {}

    void load(const TJournalFilter &filter)
    {
        QVariantMap binds;
        const QString sql = journalSql(filter, binds);
        // The query is left scrollable, since a QSqlQueryModel can't work on a forward-only one.
        // It runs before setQuery, so if RunSql throws, the model keeps the rows it had.
        QSqlQuery q(FDb);
        RunSql(q, sql, binds);
        // The model takes the query over and fetches rows in portions as the view asks for them.
        // rowCount() is therefore the number fetched so far, which may be less than the number of
        // matching entries.
        setQuery(std::move(q));
        for (int i = 0; i < kJournalTitles.size(); ++i)
            setHeaderData(i, Qt::Horizontal, kJournalTitles[i]);
    }
    // Counts the titles, not the fields of the statement: the seven shown cells are composed from
    // eight selected fields. record() goes by the query's own fields, so entry() still gets all of
    // them.
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(kJournalTitles.size());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < kJournalTitles.size())
            return kJournalTitles[section];
        return QSqlQueryModel::headerData(section, o, role);
    }
    // Shown texts and tooltips are composed from the whole entry, the tooltip giving the full text
    // of a cell too narrow for it. All the row's cells are made for each one asked for; the names
    // kept by FValues spare repeated queries.
    QVariant data(const QModelIndex &index, int role) const override
    {
        // entry() calls record(), which comes back here with the edit role. Composing texts for
        // that role too would recurse without end and would hide the stored values.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return QSqlQueryModel::data(index, role); // record() reads the stored values through it
        const History::Entry e = entry(index.row());
        const QStringList cells = journalCells(FValues, e);
        return index.column() < cells.size() ? cells[index.column()] : QVariant();
    }
    History::Entry entry(int row) const
    {
        return History::EntryFrom(record(row));
    }

private:
    // Mutable because data() is const while looking up a name fills the cache inside.
    mutable THistoryValues FValues;
    QSqlDatabase FDb;
};

// The journal's dialog: the filter on top, the grid in the middle, and the retention setting and
// action buttons at the bottom. Changing a filter field does nothing by itself; the rows are read
// again by Load, which runs at opening, on the "Показать" button and after a restore.
class TJournalWindow : public QDialog
{
public:
    explicit TJournalWindow(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("HistoryJournal"));
        setWindowTitle(QStringLiteral("Журнал изменений"));
        resize(1000, 560);
        auto *filters = new QHBoxLayout;
        FPeriod = new QCheckBox(QStringLiteral("&Период с"), this);
        FFrom = new QDateEdit(QDate::currentDate().addMonths(-1), this);
        FTo = new QDateEdit(QDate::currentDate(), this);
        for (QDateEdit *d : {FFrom, FTo}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        }
        FLogin = new QLineEdit(this);
        FLogin->setPlaceholderText(QStringLiteral("все"));
        FKind = new QComboBox(this);
        // The item's data, not its text, carries the kind. The 0 here is the value journalSql
        // reads as "no restriction".
        FKind->addItem(QStringLiteral("все"), 0);
        for (int k : {int(History::Made), int(History::Changed), int(History::Deleted)})
            FKind->addItem(History::KindText(k), k);
        auto *userLabel = new QLabel(QStringLiteral("&Пользователь"), this);
        userLabel->setBuddy(FLogin);
        auto *kindLabel = new QLabel(QStringLiteral("&Действие"), this);
        kindLabel->setBuddy(FKind);
        auto *apply = new QPushButton(QStringLiteral("По&казать"), this);
        filters->addWidget(FPeriod);
        filters->addWidget(FFrom);
        filters->addWidget(new QLabel(QStringLiteral("по"), this));
        filters->addWidget(FTo);
        filters->addWidget(userLabel);
        filters->addWidget(FLogin);
        filters->addWidget(kindLabel);
        filters->addWidget(FKind);
        filters->addWidget(apply);
        filters->addStretch();

        FModel = new TJournalModel(DBModule->MainConnection, this);
        FView = new QTableView(this);
        FView->setObjectName(QStringLiteral("JournalGrid"));
        FView->setModel(FModel);
        FView->setSelectionBehavior(QAbstractItemView::SelectRows);
        FView->setSelectionMode(QAbstractItemView::SingleSelection);
        FView->verticalHeader()->hide();
        FView->horizontalHeader()->setStretchLastSection(true);
        // Connected after setModel, because setModel gives the view a new selection model and a
        // connection to the earlier one would not follow.
        connect(FView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateButtons(); });

        auto *buttons = new QDialogButtonBox(this);
        FRestore = buttons->addButton(QStringLiteral("&Восстановить"), QDialogButtonBox::ActionRole);
        FRestore->setObjectName(QStringLiteral("RestoreButton"));
        QPushButton *xlsx = buttons->addButton(QStringLiteral("&XLSX..."), QDialogButtonBox::ActionRole);
        QPushButton *csv = buttons->addButton(QStringLiteral("&CSV..."), QDialogButtonBox::ActionRole);
        buttons->addButton(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        // How long entries are kept: older ones go at the program's next start.
        auto *keep = new QSpinBox(this);
        keep->setObjectName(QStringLiteral("KeepMonths"));
        // 0 is the lowest value, so the box shows the special text "всегда" in its place.
        keep->setRange(0, 1200);
        keep->setSpecialValueText(QStringLiteral("всегда"));
        auto *keepLabel = new QLabel(QStringLiteral("&Хранить историю, месяцев:"), this);
        keepLabel->setBuddy(keep);
        // The stored value is set before valueChanged is connected, so opening the window does not
        // write the settings back. Without SystemPath the box stays at 0 and changes to it are not
        // saved.
        if (SystemPath) {
            THistoryOptions options;
            options.LoadFromIni(SystemPath->IniFile());
            keep->setValue(options.KeepMonths);
        }
        connect(keep, &QSpinBox::valueChanged, this, [](int months) {
            RunCommand([months] {
                if (!SystemPath)
                    return;
                THistoryOptions options;
                options.KeepMonths = months;
                options.SaveToIni(SystemPath->IniFile());
            });
        });
        auto *bottom = new QHBoxLayout;
        bottom->addWidget(keepLabel);
        bottom->addWidget(keep);
        bottom->addWidget(buttons, 1);

        auto *layout = new QVBoxLayout(this);
        layout->addLayout(filters);
        layout->addWidget(FView);
        layout->addLayout(bottom);

        connect(apply, &QPushButton::clicked, this, [this] { RunCommand([this] { Load(); }); });
        connect(FRestore, &QPushButton::clicked, this, [this] { RunCommand([this] { RestoreCurrent(); }); });
        connect(xlsx, &QPushButton::clicked, this, [this] { RunCommand([this] { Export(true); }); });
        connect(csv, &QPushButton::clicked, this, [this] { RunCommand([this] { Export(false); }); });
        // Must stay last: Load selects a row and calls UpdateButtons, which needs the model, the
        // view and FRestore to exist. Unlike the later loads, this one does not run inside
        // RunCommand, so an error leaves through the constructor to the caller.
        Load();
    }

    // Turns the fields into a filter. With the period unchecked both dates stay invalid, which
    // journalSql takes as no limit. The login is trimmed and then compared for equality, so a part
    // of a login finds nothing.
    TJournalFilter Filter() const
    {
        TJournalFilter f;
        if (FPeriod->isChecked()) {
            f.from = FFrom->date();
            f.to = FTo->date();
        }
        f.login = FLogin->text().trimmed();
        f.kind = FKind->currentData().toInt();
        return f;
    }

private:
    void Load()
    {
        FModel->load(Filter());
        // Reading the journal resets the model and with it the current row, so the first row is
        // selected again, when there is one.
        if (FModel->rowCount() > 0)
            FView->selectRow(0);
        FView->resizeColumnsToContents();
        // Called explicitly because a model reset clears the current index without a
        // currentRowChanged signal. With an empty result no row gets selected either, and the
        // restore button would keep its earlier state.
        UpdateButtons();
    }
    // Without a current row currentIndex() is invalid and its row is -1; the check comes first so
    // that entry() is not asked for that row.
    void UpdateButtons()
    {
        const int row = FView->currentIndex().row();
        FRestore->setEnabled(row >= 0 && History::CanRestore(FModel->entry(row)));
    }
    // Restores the row that the current entry describes, has the affected lists updated and then
    // reads the journal again. History::Restore gets only the entry's id; the copy taken here
    // serves to choose the lists and the message afterwards.
    void RestoreCurrent()
    {
        const int row = FView->currentIndex().row();
        if (row < 0)
            return;
        const History::Entry e = FModel->entry(row);
        // A refusal is shown as a warning under this action's own title. Nothing is updated after
        // it, so the journal keeps its rows and the user stays on the same entry.
        try {
            History::Restore(DBModule->MainConnection, e.id);
        } catch (const AppError &error) {
            ShowMessage(error.message(), QStringLiteral("Восстановление"), MsgKind::Warning);
            return;
        }
        // Any table other than CUTS is treated as part of the inspection acts, here and in the
        // message below. An entry of INSPECTIONS updates both lists, since the list of sites shows
        // whether a site has been inspected.
        DBModule->UpdateTable(e.table == QLatin1String("CUTS") ? CutsId : ActsId);
        if (e.table == QLatin1String("INSPECTIONS"))
            DBModule->UpdateTable(CutsId); // the site's inspected flag
        ShowMessage(e.table == QLatin1String("CUTS") ? QStringLiteral("Лесосека восстановлена.")
                                                     : QStringLiteral("Акт освидетельствования восстановлен."),
                    QStringLiteral("Восстановление"), MsgKind::Information);
        Load();
    }
    // The filter is read from the fields at this moment, so the file follows what they say now,
    // even if "Показать" has not been pressed since they were changed. Cancelling the file dialog
    // gives an empty name and ends the export.
    void Export(bool xlsx)
    {
        const QString file = QFileDialog::getSaveFileName(
            this, QStringLiteral("Экспорт журнала изменений"), QStringLiteral("Журнал изменений") + (xlsx ? ".xlsx" : ".csv"),
            xlsx ? QStringLiteral("Книга Excel (*.xlsx)") : QStringLiteral("CSV (*.csv)"));
        if (file.isEmpty())
            return;
        ExportJournal(DBModule->MainConnection, Filter(), file, xlsx);
    }

    QCheckBox *FPeriod = nullptr;
    QDateEdit *FFrom = nullptr;
    QDateEdit *FTo = nullptr;
    QLineEdit *FLogin = nullptr;
    QComboBox *FKind = nullptr;
    TJournalModel *FModel = nullptr;
    QTableView *FView = nullptr;
    QPushButton *FRestore = nullptr;
};

} // namespace

QString HistoryTableCaption(const QString &table)
{
    static const QHash<QString, QString> names{
        {"CUTS", "Лесосека"},          {"CLEANING", "Способ очистки"},       {"INSPECTIONS", "Акт освидетельствования"},
        {"VIOLATIONS", "Нарушение"},   {"USERS", "Лесопользователь"},        {"USERPERSONS", "Представитель"},
        {"POWERS", "Доверенность"},    {"PERSONS", "Сотрудник"},             {"POSTS", "Должность"},
        {"HISTORY", "Журнал изменений"}};
    // A table without a caption is shown by its own name.
    return names.value(table, table);
}

QString HistoryColumnCaption(const QString &table, const QString &column)
{
    // Falls back twice: an unknown table gives an empty map, and a column missing from the map
    // gives its own name.
    return captions().value(table).value(column, column);
}

// Turns one stored value into text, trying the cases in a fixed order: null, string, flag,
// reference, plain number. The table matters only for telling its own key from a reference to
// another row.
QString THistoryValues::text(const QString &table, const QString &column, const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QString();
    const QLocale locale;
    if (value.isString()) {
        const QString s = value.toString();
        // Only a full date with time is taken for a date, and the time is then dropped: 2024-03-05
        // 00:00:00 becomes 05.03.2024. A string that has the form but no real date, such as
        // 2024-13-05 00:00:00, is shown as it is.
        static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        if (iso.match(s).hasMatch()) {
            const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (d.isValid())
                return d.toString(QStringLiteral("dd.MM.yyyy"));
        }
        return s;
    }
    const double number = value.toDouble();
    if (kFlags.contains(column))
        return number != 0 ? QStringLiteral("да") : QStringLiteral("нет");
    const QString sql = references().value(column);
    // A row's own key is not replaced by its name, because the number is what identifies the
    // record. A reference of 0 points at nothing, so it is not looked up and falls through to the
    // plain number.
    if (!sql.isEmpty() && !ownKey(table, column) && number != 0) {
        // The table is not part of the cache key, because the statement depends on the column
        // alone: ID_USER 7 gives the same name in CUTS and in POWERS.
        const QString cacheKey = column + QLatin1Char(' ') + QString::number(qint64(number));
        auto found = FNames.constFind(cacheKey);
        if (found != FNames.constEnd())
            return *found;
        // The number is the answer until a name that isn't blank is found. It stays when the row
        // has since been deleted, its name is empty or the query fails. The name is read from the
        // table as it is now, so an old entry shows the present name.
        QString name = QString::number(qint64(number));
        try {
            QSqlQuery q(FDb);
            RunSql(q, ForEngine(FDb, sql), {{QStringLiteral("K"), qint64(number)}});
            if (q.next() && !q.value(0).toString().trimmed().isEmpty())
                name = q.value(0).toString().trimmed();
        } catch (const AppError &) {
            // the number stands for the name
        }
        // The fallback is stored too, so a missing row or a failing statement is not queried again
        // for each cell that refers to it.
        FNames.insert(cacheKey, name);
        return name;
    }
    // Whole numbers are written without group separators, so 12000 stays 12000. Others use the
    // locale's decimal sign and up to 15 significant digits, which hides the binary tail of a
    // value such as 0.1.
    if (number == double(qint64(number)))
        return QString::number(qint64(number));
    return locale.toString(number, 'g', 15);
}

// Gives one line per column of each entry of a record. A change fills both "before" and "after", a
// creation only "after", and the remaining kind only "before". Columns with empty values get a
// line here too, unlike in changesText.
QList<THistoryLine> RecordHistoryLines(const QSqlDatabase &db, const QString &table, qint64 key)
{
    // One object serves all the entries, so a name that occurs in many of them is queried once.
    THistoryValues values(db);
    QList<THistoryLine> lines;
    for (const History::Entry &e : History::EntriesOf(db, table, key)) {
        for (const QString &column : orderedColumns(db, table, e.values)) {
            THistoryLine line{stampText(e.stamp), userText(e.login, e.computer), History::KindText(e.kind),
                              HistoryColumnCaption(table, column), {}, {}};
            const QJsonValue v = e.values.value(column);
            if (e.kind == History::Changed) {
                line.before = values.text(table, column, v.toArray().at(0));
                line.after = values.text(table, column, v.toArray().at(1));
            } else if (e.kind == History::Made) {
                line.after = values.text(table, column, v);
            } else {
                line.before = values.text(table, column, v);
            }
            lines << line;
        }
    }
    return lines;
}

// Reads all matching entries at once, for export. The first element is the row of titles, so the
// table is never empty, even when no entry matches.
QList<QStringList> JournalTable(const QSqlDatabase &db, const TJournalFilter &filter)
{
    QVariantMap binds;
    QSqlQuery q(db);
    // Has to be set before the statement runs. The rows are read once from first to last, so the
    // driver need not keep those already passed.
    q.setForwardOnly(true);
    RunSql(q, journalSql(filter, binds), binds);
    THistoryValues values(db);
    QList<QStringList> table{kJournalTitles};
    while (q.next())
        table << journalCells(values, History::EntryFrom(q));
    return table;
}

// Writes the journal as a workbook or as CSV. All rows are read before the file is touched, so a
// failing query leaves an existing file of that name as it was.
void ExportJournal(const QSqlDatabase &db, const TJournalFilter &filter, const QString &file, bool xlsx)
{
    const QList<QStringList> table = JournalTable(db, filter);
    if (xlsx) {
        TXlsxBook book(file);
        book.addSheet(QStringLiteral("Журнал изменений"), table.first(), {130, 100, 100, 150, 70, 80, 600});
        // Starts at 1 because row 0 holds the titles, already given to addSheet as the header. The
        // CSV branch passes the whole table, titles included.
        for (qsizetype i = 1; i < table.size(); ++i) {
            QVariantList cells;
            for (const QString &c : table[i])
                cells << c;
            book.addRow(cells);
        }
        book.close();
        return;
    }
    QFile out(file);
    // write() may only fill QFile's buffer, so flush() is part of the check: a full disk can show
    // up there first. The conditions run in order and stop at the first failure.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(CsvText(table)) < 0 || !out.flush())
        throw AppError(QStringLiteral("Не удалось записать файл %1").arg(QDir::toNativeSeparators(file)));
}

// Shows one record's history in a modal dialog. The lines are read before the dialog is built, so
// an error in reading them reaches the caller with no window opened. The widgets belong to the
// dialog and go with it when the function returns.
void ShowRecordHistory(QWidget *parent, const QString &table, qint64 key)
{
    const QList<THistoryLine> lines = RecordHistoryLines(DBModule->MainConnection, table, key);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("RecordHistory"));
    dialog.setWindowTitle(QStringLiteral("История изменений: %1, код %2").arg(HistoryTableCaption(table)).arg(key));
    dialog.resize(860, 480);
    auto *grid = new QTableWidget(int(lines.size()), 6, &dialog);
    grid->setObjectName(QStringLiteral("HistoryGrid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Дата и время"), QStringLiteral("Пользователь"),
                                     QStringLiteral("Действие"), QStringLiteral("Поле"), QStringLiteral("Было"),
                                     QStringLiteral("Стало")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    for (int i = 0; i < lines.size(); ++i) {
        const THistoryLine &l = lines[i];
        const QStringList cells{l.stamp, l.user, l.kind, l.column, l.before, l.after};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    grid->resizeColumnsToContents();
    grid->horizontalHeader()->setStretchLastSection(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    // With no entries the note stands above a grid that has only its headers.
    if (lines.isEmpty())
        layout->addWidget(new QLabel(QStringLiteral("Изменений этой записи не записано."), &dialog));
    layout->addWidget(grid);
    layout->addWidget(buttons);
    dialog.exec();
}

void ShowHistoryJournal(QWidget *parent)
{
    TJournalWindow window(parent);
    window.exec();
}

namespace {

// Finds the box layout that directly holds the widget, searching nested layouts depth first. An
// item that is a widget or a spacer has no layout and ends its branch through the null check. The
// result is also null when the holder is another kind of layout, such as a grid, because a button
// can't be inserted there by position.
QBoxLayout *layoutHolding(QLayout *layout, QWidget *widget)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(widget) >= 0)
        return qobject_cast<QBoxLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout *found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

} // namespace

// Puts a history button in front of a dialog's OK button, both in the layout and in the Tab order.
// OK must already have a parent widget. The key is a function because it is asked for at each
// click: the same button serves whichever record the dialog shows then.
QPushButton *AddRecordHistoryButton(QPushButton *ok, const QString &table, std::function<qint64()> key)
{
    QWidget *parent = ok->parentWidget();
    auto *button = new QPushButton(QStringLiteral("Истори&я изменений"), parent);
    button->setObjectName(QStringLiteral("HistoryBtn"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then open
    // the history instead of confirming the dialog.
    button->setAutoDefault(false);
    if (QBoxLayout *row = layoutHolding(parent->layout(), ok))
        row->insertWidget(row->indexOf(ok), button);
    // The widget Tab reaches OK from; labels and frames in the chain take no focus.
    QWidget *before = ok->previousInFocusChain();
    // The chain is circular, so the walk ends at OK itself at the latest. With an edit, a label
    // and then OK, the label is passed over and Tab goes from the edit to the new button and on to
    // OK.
    while (before != ok && !(before->focusPolicy() & Qt::TabFocus))
        before = before->previousInFocusChain();
    QWidget::setTabOrder(before, button);
    QWidget::setTabOrder(button, ok);
    // The button is also the connection's context, so the connection ends with it. The window is
    // looked up at the click, which makes the history dialog modal over the one the button is in
    // by then.
    QObject::connect(button, &QPushButton::clicked, button, [button, table, key = std::move(key)] {
        RunCommand([&] { ShowRecordHistory(button->window(), table, key()); });
    });
    return button;
}

QPushButton *AddRecordHistoryButton(QPushButton *ok, TDataList *list)
{
    // The list may be destroyed before the button is, and the QPointer then turns null and the key
    // becomes 0. The same 0 stands for a closed list and for no current row. The table's name is
    // put in upper case, the form the captions and comparisons here use.
    return AddRecordHistoryButton(ok, list->tableName().toUpper(), [list = QPointer<TDataList>(list)]() -> qint64 {
        if (!list || !list->isOpen() || list->currentRow() < 0 || list->isInserting())
            return 0; // a new record's key is only proposed: none of an old row's entries are its
        const QString table = list->tableName().toUpper();
        return list->value(list->currentRow(), list->fieldIndex(History::KeyOf(table))).toLongLong();
    });
}

