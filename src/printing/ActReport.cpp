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
#include <QPageRanges>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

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

// The first row of a table whose top and bottom lie on different pages
// (a row taller than a page is left to break), or -1.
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

// The rows [from, to) of a table have no cell spanning rows outside them.
bool rowsStandAlone(QTextTable *table, int from, int to)
{
    for (int r = from; r < to; ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() < from || cell.row() + cell.rowSpan() > to)
                return false;
        }
    return true;
}

// Qt breaks a table row across two pages; an act keeps each row whole: a table
// that would break a row goes on as a new table on the next page, its header
// rows repeated.
//
// Qt lays a document out whole again after any edit, so moving rows in the
// whole document cost a layout of it per moved table: time growing with the
// square of the pages (a quarter's summary of 5 000 acts never finished). The
// pages are made from a window instead, a few pages of the document that
// begins at the top of a page: the window is laid out, its pages up to the
// first broken row are printed, the rows from there go on as a table at the
// top of the next window, and the source tops it up. A long table comes into
// the window some rows at a time (rows spanning others whole). A window that
// breaks no row grows until it does or the document ends, then prints whole;
// a small document (an act) is one window, laid out and printed as before.
class TPager
{
public:
    TPager(const QTextDocument &source, QPrinter *printer)
        : FSource(source), FPrinter(printer), FPage(printer->pageRect(QPrinter::DevicePixel).size())
    {
        for (auto it = source.rootFrame()->begin(); !it.atEnd(); ++it) {
            if (auto *table = qobject_cast<QTextTable *>(it.currentFrame()))
                FUnits.push_back({table, QTextBlock()});
            else if (!it.currentFrame())
                FUnits.push_back({nullptr, it.currentBlock()});
        }
    }

    void run()
    {
        FPainter.begin(FPrinter);
        if (!FPainter.isActive())
            return;
        // As QTextDocument::print draws a paginated document.
        FPainter.scale(FPrinter->width() / FPage.width(), FPrinter->height() / FPage.height());
        FRanges = FPrinter->pageRanges();
        startWindow();
        while (true) {
            layOut();
            const auto [table, row] = firstCut();
            if (!table) {
                if (sourceDone()) {
                    printPages(FWindow->pageCount());
                    return;
                }
                FBudget *= 2; // no row broken yet: a bigger window
                pause();
                topUp();
                continue;
            }
            // The window's pages are done down to the cut: the last of them is
            // drawn to the top of the cut row (or of the table, when not one
            // of its rows fits), which starts the next window under the
            // table's header rows.
            const int header = table->format().headerRowCount();
            const qreal cut = row == header ? tableTop(table) : rowTop(table, row);
            const int page = int(cut / FPage.height());
            if (!printPages(page, cut - page * FPage.height()))
                return;
            pause();
            if (row > header) {
                table->removeRows(header, row - header);
                // The empty paragraph a table inserted into one leaves after
                // it: the act has always been printed with it.
                QTextCursor after(FWindow.get());
                after.setPosition(table->lastPosition() + 1);
                after.insertBlock();
            }
            dropBefore(table);
            FBudget = kWindowChars;
            topUp();
        }
    }

private:
    struct Unit {
        QTextTable *Table; // or else
        QTextBlock Block;
    };
    // Characters of the first window (a whole act) and of the next ones
    // (between one and two pages of a summary's list).
    static constexpr int kFirstWindowChars = 32000;
    static constexpr int kWindowChars = 4000;
    // Rows of a long table the window takes at a time.
    static constexpr int kRowsAtATime = 12;

    const QTextDocument &FSource;
    QPrinter *FPrinter;
    const QSizeF FPage;
    QPainter FPainter;
    std::unique_ptr<QTextDocument> FWindow;
    std::vector<Unit> FUnits;
    size_t FNext = 0;         // the source's next unit for the window
    int FNextRow = 0;         // its next row while a long table comes in
    QTextTable *FTail = nullptr; // the window's table that rows of FUnits[FNext] go on
    int FBudget = kFirstWindowChars;
    int FPrinted = 0;         // pages made so far
    bool FStarted = false;    // a page is on the printer
    QPageRanges FRanges;      // the pages the user chose, or all
    std::set<QTextTable *> FTooTall; // tables whose first row is broken even at the top of a page

    bool sourceDone() const { return FNext >= FUnits.size(); }

    // The first window is the source itself, as far as it fits (a copy as the
    // printed act has always been).
    void startWindow()
    {
        FWindow.reset(FSource.clone());
        int chars = 0;
        size_t n = 0;
        for (; n < FUnits.size() && chars < FBudget; ++n)
            chars += unitChars(FUnits[n]);
        if (n < FUnits.size()) {
            QTextCursor cut(FWindow.get());
            cut.setPosition(unitStart(FUnits[n]));
            cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cut.removeSelectedText();
        }
        FNext = n;
        FWindow->documentLayout()->setPaintDevice(FPrinter);
    }

    static int unitStart(const Unit &u)
    {
        return u.Table ? u.Table->firstPosition() - 1 : u.Block.position();
    }
    static int unitChars(const Unit &u)
    {
        return u.Table ? u.Table->lastPosition() - u.Table->firstPosition() + 2 : u.Block.length();
    }

    // Edits between layouts cost nothing: without a page the layout waits.
    void pause() { FWindow->setPageSize(QSizeF(0, 0)); }
    void layOut()
    {
        if (FWindow->pageSize() != FPage)
            FWindow->setPageSize(FPage);
    }

    std::pair<QTextTable *, int> firstCut()
    {
        for (QTextFrame *frame : FWindow->rootFrame()->childFrames()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (!table || FTooTall.count(table))
                continue;
            const int row = firstSplitRow(table, FPage.height());
            if (row < 0)
                continue;
            if (row == table->format().headerRowCount() && std::fmod(tableTop(table), FPage.height()) < 1) {
                FTooTall.insert(table); // already at the top of a page: it breaks as it must
                continue;
            }
            return {table, row};
        }
        return {nullptr, -1};
    }

    qreal tableTop(QTextTable *table) const
    {
        return FWindow->documentLayout()->frameBoundingRect(table).top();
    }

    // The top of a row's cells, above their padding.
    qreal rowTop(QTextTable *table, int row) const
    {
        QAbstractTextDocumentLayout *layout = FWindow->documentLayout();
        // Paddings are in CSS pixels, laid out at the printer's resolution.
        const qreal scale = FPrinter->logicalDpiY() / 96.0;
        qreal top = std::numeric_limits<qreal>::max();
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(row, c);
            const QTextTableCellFormat format = cell.format().toTableCellFormat();
            const qreal padding = format.hasProperty(QTextFormat::TableCellTopPadding) ? format.topPadding()
                                                                                        : table->format().cellPadding();
            top = std::min(top, layout->blockBoundingRect(cell.firstCursorPosition().block()).top() - padding * scale);
        }
        return top;
    }

    // Everything before the table is printed: the window starts with it at the top of a page.
    void dropBefore(QTextTable *table)
    {
        QTextCursor head(FWindow.get());
        head.beginEditBlock();
        head.setPosition(table->firstPosition() - 1, QTextCursor::KeepAnchor);
        head.removeSelectedText();
        head.setBlockFormat(QTextBlockFormat());
        head.setBlockCharFormat(QTextCharFormat());
        QTextTableFormat format = table->format();
        format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        table->setFormat(format);
        head.endEditBlock();
        FTooTall.clear();
    }

    // Brings the window up to its budget from the source.
    void topUp()
    {
        QTextCursor end(FWindow.get());
        end.beginEditBlock();
        while (!sourceDone() && FWindow->characterCount() < FBudget) {
            const Unit &unit = FUnits[FNext];
            if (!unit.Table) {
                end.movePosition(QTextCursor::End);
                end.setBlockFormat(unit.Block.blockFormat());
                end.setBlockCharFormat(unit.Block.charFormat());
                QTextCursor text(unit.Block);
                text.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                end.insertFragment(text.selection());
                ++FNext;
                // The block before a table is the one the table's frame opens from.
                if (!sourceDone() && !FUnits[FNext].Table)
                    end.insertBlock();
                continue;
            }
            appendRows(unit.Table);
        }
        end.endEditBlock();
    }

    // The source table's next rows: a new table with its header rows, or more rows of the window's last one.
    void appendRows(QTextTable *source)
    {
        const int header = source->format().headerRowCount();
        const int from = std::max(FNextRow, header);
        int to = std::min(source->rows(), from + kRowsAtATime);
        while (to < source->rows() && !rowsStandAlone(source, from, to))
            ++to;
        if (!FTail) {
            QTextCursor end(FWindow.get());
            end.movePosition(QTextCursor::End);
            QTextTableFormat format = source->format();
            if (FWindow->characterCount() <= 1) // at the top of the page already
                format.setPageBreakPolicy(format.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
            FTail = end.insertTable(header + to - from, source->columns(), format);
            for (int r = 0; r < header; ++r)
                copyRow(source, r, FTail, r);
        } else
            FTail->appendRows(to - from);
        const int base = FTail->rows() - (to - from);
        for (int r = from; r < to; ++r)
            copyRow(source, r, FTail, base + r - from);
        FNextRow = to;
        if (to >= source->rows()) { // the whole table is in
            // The block after it is the window's last, where the next unit goes.
            FTail = nullptr;
            FNextRow = 0;
            ++FNext;
        }
    }

    // Prints the window's first pages and then the top of the next one, down
    // to lastHeight; false when the printer stops.
    bool printPages(int count, qreal lastHeight = 0)
    {
        QAbstractTextDocumentLayout *layout = FWindow->documentLayout();
        if (lastHeight >= 1)
            ++count;
        for (int i = 0; i < count; ++i) {
            ++FPrinted;
            if (!FRanges.isEmpty() && !FRanges.contains(FPrinted))
                continue;
            if (FStarted && !FPrinter->newPage())
                return false;
            FStarted = true;
            FPainter.save();
            FPainter.translate(0, -i * FPage.height());
            const qreal height = lastHeight >= 1 && i == count - 1 ? lastHeight : FPage.height();
            const QRectF view(0, i * FPage.height(), FPage.width(), height);
            FPainter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            // The system palette's text may be white: black on paper.
            context.palette.setColor(QPalette::Text, Qt::black);
            layout->draw(&FPainter, context);
            FPainter.restore();
        }
        return true;
    }
};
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
    TPager(document, printer).run();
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
