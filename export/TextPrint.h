// Printing a text file the way a plain text editor prints it: a fixed-pitch font, the
// file's name at the head of every page and the page number at its foot, tabs to every
// eighth column and lines too long for the page carried on to the next line. The graph
// document prints its series information and data through it.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QPrinter;
class QWidget;

namespace pallix {

enum class TextPrintResult {
    kPrinted,
    kCancelled,      // the user closed the print dialog
    kUnreadable,     // the file could not be read
    kPrinterFailed,  // the printer would not start
};

// The lines of each page: tabs expanded, every line cut into pieces of at most columns
// characters, linesPerPage lines to a page. An empty text still gives one empty page.
std::vector<QStringList> LayOutTextPages(const QString& text, int columns, int linesPerPage);

// Prints the text on the printer under the title; the number of pages printed, or -1
// when printing could not start.
int PrintText(QPrinter& printer, const QString& text, const QString& title);
// Prints the file, whose bytes are Windows-1252 text, under its name.
TextPrintResult PrintTextFile(QPrinter& printer, const QString& path);
// Lets the user choose the printer in the print dialog (run through the desktop services),
// then prints the file.
TextPrintResult PrintTextFileWithDialog(const QString& path, QWidget* parent);

// What to tell the user about a failed print of path; empty when there is nothing to say.
QString TextPrintFailureText(TextPrintResult result, const QString& path);

}  // namespace pallix
