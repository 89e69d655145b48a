#pragma once
// The rich-text box: holds one rich-text document, appended to at its end
// (the insertion point stays there), saved as an RTF file and printed.
// The document lasts while the window is loaded; the box is meant as a
// holder and shows nothing of it.

#include "platform/forms/form.h"
#include "platform/forms/richtext.h"
#include "platform/system/regular_file.h"

#include <optional>
#include <vector>

namespace forms {

class Printer;

class RichTextBox : public Control {
public:
    using Control::Control;

    // The whole content as plain text; setting it replaces the content.
    QString Text();
    void setText(const QString& text);
    // Formatting of the text inserted from now on.
    void setSelBold(bool on);
    void setSelTabs(std::vector<int> twips);
    // The insertion point's font size; it changes no text already there.
    double SelFontSize();
    void setSelFontSize(double points);
    // Inserts text at the insertion point (the end).
    void setSelText(const QString& text);

    const RichDocument& document();
    QByteArray TextRTF();
    // Saves the RTF to a Windows path (through the path mapper), replacing
    // the file atomically; error 75 when it cannot be written. A file this
    // box saved, unchanged since, that would get the same bytes again is
    // left as it is.
    void SaveFile(const QString& windowsPath);
    // Prints the whole document on the printer.
    void SelPrint(Printer& printer);

protected:
    QWidget* create(QWidget* parent) override;
    void release() override;

private:
    // What the last save wrote where.
    struct Saved {
        QString path;
        uint64_t revision = 0;
        QString fontName;
        double fontSize = 0;
        platform::FileIdentity file;
    };
    RichDocument m_doc;
    double m_selFontSize = 8.25;
    std::optional<Saved> m_saved;
};

} // namespace forms
