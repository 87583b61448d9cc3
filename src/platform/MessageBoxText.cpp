/*
 * Turns a prompt with tab-separated columns into Qt rich text. ColumnsAsRichText splits the prompt
 * into runs of lines with and without tabs, handing each run to Table or Lines, and HasColumns
 * tells the caller whether that is needed.
 */
#include "MessageBoxText.h"

#include <QRegularExpression>
#include <QStringList>

namespace MessageBoxText {

namespace {

const QLatin1Char Tab('\t');

QString Table(const QStringList& Rows)
{
    static const QRegularExpression tabs(QStringLiteral("\t+"));
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
    for (const QString& row : Rows) {
        // A run of tabs is one separator: "a\t\tb" gives the two cells "a" and "b".
        const QStringList cells = row.split(tabs);
        html += QStringLiteral("<tr>");
        for (int i = 0; i < cells.size(); ++i) {
            // The gap a tab leaves after the widest text of a column.
            const QString gap = i + 1 < cells.size() ? QStringLiteral(" padding-right:1em;") : QString();
            // Escaped so that "<" and "&" show as written; white-space:pre keeps the text's own
            // spaces.
            html += QStringLiteral("<td style=\"white-space:pre;%1\">%2</td>").arg(gap, cells[i].toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString Lines(const QStringList& Text)
{
    QStringList shown;
    for (const QString& line : Text)
        shown << line.toHtmlEscaped();
    return QStringLiteral("<div style=\"white-space:pre\">") + shown.join(QStringLiteral("<br>")) + QStringLiteral("</div>");
}

} // namespace

bool HasColumns(const QString& Prompt)
{
    return Prompt.contains(Tab);
}

QString ColumnsAsRichText(const QString& Prompt)
{
    QString text = Prompt;
    // CRLF becomes LF so that no "\r" is left at the end of a line or cell.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString html;
    QStringList run;
    bool columns = false;
    const auto flush = [&] {
        if (!run.isEmpty())
            html += columns ? Table(run) : Lines(run);
        run.clear();
    };
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // For the lines "Name\tSize", "a\t1", "" and "Done", the first two become a two-row table
        // and the last two a block of plain lines. The first flush has an empty run and adds
        // nothing.
        if (line.contains(Tab) != columns) {
            flush();
            columns = !columns;
        }
        run << line;
    }
    flush();
    return html;
}

}
