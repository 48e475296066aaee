#include "printing/ActReport.h"

#include "db/DataList.h"
#include "db/DataListModel.h"
#include "foundation/Errors.h"
#include "printing/ActPrintRecord.h"
#include "printing/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScopeGuard>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextTable>

#include <algorithm>
#include <limits>

namespace {

QString shownPath(const QString &fileName)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(fileName).absolutePath()));
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

QString recordText(const TInspectionRecord &record, int index)
{
    const QVariant v = record.Value(index);
    switch (TInspectionRecord::FieldDefs().at(index).Kind) {
    case TFieldKind::Integer:
        return QString::number(v.toInt());
    case TFieldKind::Date:
        return TInspectionRecord::DateText(v.toDate());
    case TFieldKind::Float:
        return TDataListModel::displayText(v.toDouble());
    case TFieldKind::String:
        break;
    }
    return v.toString();
}

// A violation's value as stored: a text prints as typed, even one that looks
// like a date; numbers as the act writes them.
QString violationText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return TDataListModel::displayText(value);
}

// The rows of a table whose top and bottom lie on different pages.
int firstSplitRow(QTextTable *table, qreal pageHeight)
{
    QAbstractTextDocumentLayout *layout = table->document()->documentLayout();
    for (int r = table->format().headerRowCount(); r < table->rows(); ++r) {
        qreal top = std::numeric_limits<qreal>::max();
        qreal bottom = std::numeric_limits<qreal>::lowest();
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            top = std::min(top, layout->blockBoundingRect(cell.firstCursorPosition().block()).top());
            bottom = std::max(bottom, layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
        }
        if (bottom - top < pageHeight && int(top / pageHeight) != int(bottom / pageHeight))
            return r;
    }
    return -1;
}

void copyRow(QTextTable *from, int fromRow, QTextTable *to, int toRow)
{
    for (int c = 0; c < from->columns(); ++c) {
        const QTextTableCell cell = from->cellAt(fromRow, c);
        if (cell.row() != fromRow || cell.column() != c)
            continue; // covered by a spanning cell
        QTextCursor source = cell.firstCursorPosition();
        const QTextBlockFormat firstBlock = source.blockFormat();
        source.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        QTextTableCell target = to->cellAt(toRow, c);
        target.setFormat(cell.format());
        QTextCursor into = target.firstCursorPosition();
        into.setBlockFormat(firstBlock);
        into.insertFragment(source.selection());
        if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
            to->mergeCells(toRow, c, cell.rowSpan(), cell.columnSpan());
    }
}

// Qt breaks a table row across two pages; an act keeps each row whole. A
// table that would break a row goes on as a new table on the next page,
// with its header rows repeated.
void keepRowsWhole(QTextDocument &document)
{
    const qreal pageHeight = document.pageSize().height();
    for (int round = 0; round < 1000; ++round) {
        QTextTable *split = nullptr;
        int row = -1;
        for (QTextFrame *frame : document.rootFrame()->childFrames()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (table && (row = firstSplitRow(table, pageHeight)) >= 0) {
                split = table;
                break;
            }
        }
        if (!split)
            return;
        const int header = split->format().headerRowCount();
        if (row == header) { // not one row of it fits: the whole table moves on
            QTextTableFormat format = split->format();
            if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                return;
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            split->setFormat(format);
            continue;
        }
        // One edit for the round: laid out again once, not after every cell
        // copied (an act of two dozen long violations took most of a minute).
        QTextCursor edit(&document);
        edit.beginEditBlock();
        const auto endEdit = qScopeGuard([&edit] { edit.endEditBlock(); });
        QTextCursor after(&document);
        after.setPosition(split->lastPosition() + 1);
        after.insertBlock();
        after.movePosition(QTextCursor::PreviousBlock);
        QTextTableFormat format = split->format();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextTable *rest = after.insertTable(header + split->rows() - row, split->columns(), format);
        for (int r = 0; r < header; ++r)
            copyRow(split, r, rest, r);
        for (int r = row; r < split->rows(); ++r)
            copyRow(split, r, rest, header + r - row);
        split->removeRows(row, split->rows() - row);
    }
}
// Qt's ODF writer opens a table cell for every paragraph, so a cell of several
// paragraphs becomes a row wider than its table, and LibreOffice drops the
// cells past the table's columns with their text (the whole approval block).
// Each cell keeps one paragraph, its former paragraphs as line breaks.
void oneParagraphPerCell(QTextFrame *frame)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child)) {
            for (int r = 0; r < table->rows(); ++r) {
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (cell.row() != r || cell.column() != c)
                        continue; // covered by a spanning cell
                    QTextCursor cursor = cell.lastCursorPosition();
                    while (true) {
                        cursor.movePosition(QTextCursor::StartOfBlock);
                        const QTextBlock previous = cursor.block().previous();
                        // Within the cell's own text only: a table inside it stays as it is.
                        if (cursor.position() <= cell.firstCursorPosition().position() || !previous.isValid() ||
                            QTextCursor(previous).currentFrame() != table ||
                            QTextCursor(cursor.block()).currentFrame() != table)
                            break;
                        cursor.deletePreviousChar();
                        cursor.insertText(QString(QChar::LineSeparator));
                        cursor.movePosition(QTextCursor::PreviousCharacter);
                    }
                }
            }
        }
        oneParagraphPerCell(child);
    }
}
} // namespace

QString LoadReportTemplate(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        throw AppError(QStringLiteral("Не найден файл шаблона отчета \"%1\".").arg(shownPath(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удалось открыть файл шаблона отчета \"%1\": %2")
                           .arg(shownPath(fileName), file.errorString()));
    // Read no more than a template may hold: a huge file is refused unread.
    if (file.size() > qint64(kMaxTemplateBytes))
        throw AppError(QStringLiteral("Ошибка в шаблоне отчета: файл \"%1\" больше %2 КБ.")
                           .arg(shownPath(fileName))
                           .arg(kMaxTemplateBytes / 1024));
    return QString::fromUtf8(file.readAll());
}

QString RenderActHtml(const QString &templateText, const TInspectionRecord &record, const TDataList &violations)
{
    TReportData data;
    const auto &defs = TInspectionRecord::FieldDefs();
    for (int i = 0; i < defs.size(); ++i)
        data.Fields.emplace_back(utf8(defs.at(i).Name),
                                 record.RecordCount() > 0 ? utf8(recordText(record, i)) : std::string());
    TReportList rows{"DBV", "нарушения", "нарушений", {}, {}, {}};
    for (const QString &column : violations.columnNames())
        rows.Columns.push_back(utf8(column));
    rows.Columns.push_back("LINE");
    if (violations.isOpen()) {
        for (int row = 0; row < violations.rowCount(); ++row) {
            std::vector<std::string> values;
            for (int c = 0; c < violations.columnNames().size(); ++c)
                values.push_back(utf8(violationText(violations.value(row, c))));
            values.push_back(std::to_string(row + 1));
            rows.Rows.push_back(std::move(values));
        }
    }
    data.Lists.push_back(std::move(rows));
    return QString::fromStdString(RenderReport(utf8(templateText), data));
}

std::unique_ptr<QTextDocument> LayoutAct(const QString &html)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setHtml(html);
    return document;
}

void SetupActPage(QPrinter &printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(25, 15, 12, 15),
                                      QPageLayout::Millimeter));
}

void PrintActDocument(const QTextDocument &document, QPrinter *printer)
{
    // Laid out on the printer's own page: an unpaginated document would get two
    // more centimetres of margin on every side and page numbers from Qt.
    std::unique_ptr<QTextDocument> pages(document.clone());
    pages->documentLayout()->setPaintDevice(printer);
    pages->setPageSize(printer->pageRect(QPrinter::DevicePixel).size());
    keepRowsWhole(*pages);
    pages->print(printer);
}

void WriteActPdf(const QTextDocument &document, const QString &fileName)
{
    // The printer says nothing when it cannot open its file: try it first.
    QFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(shownPath(fileName), probe.errorString()));
    probe.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setDocName(document.metaInformation(QTextDocument::DocumentTitle));
    SetupActPage(printer);
    PrintActDocument(document, &printer);
}

void WriteActOdt(const QTextDocument &document, const QString &fileName)
{
    std::unique_ptr<QTextDocument> odf(document.clone());
    oneParagraphPerCell(odf->rootFrame());
    QTextDocumentWriter writer(fileName, QByteArrayLiteral("odf"));
    if (!writer.write(odf.get()))
        throw AppError(QStringLiteral("Не удалось записать файл \"%1\".").arg(shownPath(fileName)));
}
