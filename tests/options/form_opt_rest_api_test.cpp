// Units: form_opt_rest_api, form_opt_rest_api_logic

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include "foundation/ze_error.h"
#include "options/form_opt_rest_api.h"

namespace zv {
namespace {

// The link is only passed in; no expectation reads it back.
const QString kLink = QStringLiteral("https://example.com/form-recognizer");

// Copy in one dialog enables paste in another at once, and the paste carries all three values.
TEST(FormOptRestApi, CopyInOneDialogPastesIntoAnother)
{
    // Set before the dialogs exist, so the Paste state checked after show() comes from a text that
    // has the marker only in its second line.
    QApplication::clipboard()->setText(QStringLiteral("Einkauf\r\nname=Zevara-FormOptRestApi"));
    TFormOptRestApi first;
    first.Prepare(QStringLiteral("Azure Cloud - Form Recognizer"), kLink,
                  {QStringLiteral("https://a.example/"), QStringLiteral("geheim"), true}, true);
    TFormOptRestApi second;
    // All three start values differ from those of the first dialog, so each match after the paste
    // proves that the field was really written.
    second.Prepare(QStringLiteral("Zweites Profil"), kLink, {QStringLiteral("alt"), QStringLiteral("alt"), false}, true);
    first.show();
    second.show();
    // The marker in a later line is not the block.
    EXPECT_FALSE(second.BtnPaste->isEnabled());
    // Masking affects only the display: text() still returns the real characters, which the key
    // comparisons below rely on.
    EXPECT_EQ(second.EditApiKey->echoMode(), QLineEdit::Password);

    first.BtnCopyClick();
    // The marker line must come first, lines are joined with CR LF without a trailing one, and a
    // checked box is written as -1, an unchecked one as 0.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("name=Zevara-FormOptRestApi\r\nApiUrl=https://a.example/\r\nApiKey=geheim\r\nShowResults=-1"));
    // No event loop runs between the copy and this check, so the other dialog has to react to the
    // clipboard change directly.
    EXPECT_TRUE(second.BtnPaste->isEnabled());
    second.BtnPasteClick();
    EXPECT_EQ(second.EditApiUrl->text(), QStringLiteral("https://a.example/"));
    EXPECT_EQ(second.EditApiKey->text(), QStringLiteral("geheim"));
    EXPECT_TRUE(second.CBShowResults->isChecked());

    // An empty key leaves its line out, and pasting that empties the key.
    first.EditApiKey->clear();
    first.CBShowResults->setChecked(false);
    first.BtnCopyClick();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("name=Zevara-FormOptRestApi\r\nApiUrl=https://a.example/\r\nShowResults=0"));
    second.BtnPasteClick();
    EXPECT_EQ(second.EditApiKey->text(), QString());
    EXPECT_FALSE(second.CBShowResults->isChecked());

    // Once hidden the dialog no longer follows the clipboard.
    second.hide();
    // This text is no block, so a dialog that still follows the clipboard turns its Paste button
    // off. The hidden one keeps the enabled state from the last copy, the visible one does not.
    QApplication::clipboard()->setText(QStringLiteral("anderes"));
    EXPECT_TRUE(second.BtnPaste->isEnabled());
    EXPECT_FALSE(first.BtnPaste->isEnabled());
}

TEST(FormOptRestApi, PasteTakesOnlyTheBlockAndFailsOnTheFlagLast)
{
    struct Case {
        const char* text;
        bool taken;
        // For a case that throws, the url, key and flag below are the values left behind by the
        // failed call.
        const char* error;  // empty: no error
        const char* url;
        const char* key;
        bool flag;
    };
    // The marker's value is compared with case, the names before the equals sign are not: "Name="
    // and "apiurl=" are accepted, "zevara-formoptrestapi" is not. LF, CR and CR LF all end a line.
    // A missing ApiUrl or ApiKey line empties that value, while a missing ShowResults line fails
    // like an empty flag. "2" counts as true, but "nan" and "-inf" are refused.
    const Case cases[] = {
        {"name=zevara-formoptrestapi\nApiUrl=x\nShowResults=-1", false, "", "u0", "k0", true},
        {"Name=Zevara-FormOptRestApi\napiurl=x\nShowResults=true", true, "", "x", "", true},
        {"name=Zevara-FormOptRestApi\rApiUrl=x\rApiKey=y\rShowResults=2", true, "", "x", "y", true},
        {"name=Zevara-FormOptRestApi\r\nShowResults=FALSE", true, "", "", "", false},
        {"name=Zevara-FormOptRestApi\r\nApiUrl=x\r\nApiKey=y\r\nShowResults=ja", true,
         "'ja' ist kein gültiger Boolescher Wert", "x", "y", true},
        {"name=Zevara-FormOptRestApi\r\nApiUrl=x", true, "'' ist kein gültiger Boolescher Wert", "x", "", true},
        {"name=Zevara-FormOptRestApi\r\nShowResults=nan", true, "'nan' ist kein gültiger Boolescher Wert", "", "", true},
        {"name=Zevara-FormOptRestApi\r\nShowResults=-inf", true, "'-inf' ist kein gültiger Boolescher Wert", "", "",
         true},
    };
    for (const Case& c : cases) {
        // Fresh start values for each case: "u0" and "k0" survive only where the block is not
        // taken.
        TOptRestApiValues values{QStringLiteral("u0"), QStringLiteral("k0"), true};
        QString error;
        bool taken = false;
        try {
            taken = OptRestApiPaste(QString::fromUtf8(c.text), values);
        } catch (const EZeError& e) {
            error = e.message();
            // The exception replaces the return value, yet the block was recognised and its url
            // and key already assigned, so it counts as taken.
            taken = true;
        }
        EXPECT_EQ(taken, c.taken) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text;
        EXPECT_EQ(values.ApiUrl, QString::fromUtf8(c.url)) << c.text;
        EXPECT_EQ(values.ApiKey, QString::fromUtf8(c.key)) << c.text;
        EXPECT_EQ(values.ShowResults, c.flag) << c.text;
    }

    // In the dialog the fields before the flag are pasted, the check box keeps its state.
    TFormOptRestApi form;
    form.Prepare(QStringLiteral("OCR"), kLink, {QStringLiteral("u0"), QStringLiteral("k0"), true}, true);
    QApplication::clipboard()->setText(QStringLiteral("name=Zevara-FormOptRestApi\r\nApiUrl=x\r\nShowResults=?"));
    // The slot is called directly, because an exception must not travel through a Qt signal
    // emission.
    EXPECT_THROW(form.BtnPasteClick(), EZeError);
    EXPECT_EQ(form.EditApiUrl->text(), QStringLiteral("x"));
    // The block has no ApiKey line, so "k0" is gone even though the paste ended in an exception.
    EXPECT_EQ(form.EditApiKey->text(), QString());
    EXPECT_TRUE(form.CBShowResults->isChecked());
}

// Only OK hands the values back; without the raw-results box the caller's flag comes back
// unchanged unless a paste has set the hidden box.
TEST(FormOptRestApi, ValuesChangeOnlyOnOk)
{
    struct Case {
        bool ok;
        bool paste;  // "ShowResults=0" pasted before closing
        bool flag;   // the flag the caller gets back
    };
    for (const Case& c : {Case{false, false, true}, Case{true, false, true}, Case{true, true, false}}) {
        QString url = QStringLiteral("https://alt/");
        QString key = QStringLiteral("alt");
        bool flag = true;
        // The block holds neither url nor key, so pasting it also empties both fields; the lambda
        // therefore fills them after the paste.
        QApplication::clipboard()->setText(QStringLiteral("name=Zevara-FormOptRestApi\r\nShowResults=0"));
        // ShowFormOptRestApi blocks until the dialog closes. The timer is queued beforehand and
        // fires inside the dialog's own event loop, where the dialog is the active modal widget.
        QTimer::singleShot(0, [c] {
            auto* form = qobject_cast<TFormOptRestApi*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Azure Read Cloud-OCR/ICR"));
            EXPECT_FALSE(form->CBShowResults->isVisibleTo(form));
            if (c.paste)
                form->BtnPasteClick();
            form->EditApiUrl->setText(QStringLiteral("https://neu/"));
            form->EditApiKey->setText(QStringLiteral("neu"));
            c.ok ? form->accept() : form->reject();
        });
        // The false argument hides the raw-results box. With a paste and OK the hidden box still
        // delivers its 0, so flag turns from true to false; with OK alone it stays true.
        EXPECT_EQ(TFormOptRestApi::ShowFormOptRestApi(nullptr, QStringLiteral("Azure Read Cloud-OCR/ICR"), kLink, url, key,
                                                      false, flag),
                  c.ok);
        EXPECT_EQ(url, c.ok ? QStringLiteral("https://neu/") : QStringLiteral("https://alt/"));
        EXPECT_EQ(key, c.ok ? QStringLiteral("neu") : QStringLiteral("alt"));
        EXPECT_EQ(flag, c.flag) << c.ok << c.paste;
    }
}

}  // namespace
}  // namespace zv
