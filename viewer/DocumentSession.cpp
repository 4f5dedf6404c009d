/*
 * Holds at most one open bilingual document and settles its unsaved edits before it can be lost.
 * open settles the old document, closes it, then reads the path. save and close call the window's
 * steps around their own work. Each step may be empty: run skips an empty step, and message
 * answers IDCANCEL when no message step is given.
 */
#include "viewer/DocumentSession.h"

#include "viewer/documents/DocumentFactory.h"
#include "viewer/documents/PathKind.h"
#include "viewer/documents/TranslatableContentProvider.h"

namespace {

constexpr UINT kSaveQuestionType = MB_YESNOCANCEL | MB_ICONQUESTION;

void run(const std::function<void()>& step) {
    if (step)
        step();
}

} // namespace

DocumentSession::DocumentSession(WindowSteps steps) : steps_(std::move(steps)) {}

DocumentSession::~DocumentSession() = default;

TranslatableContentProvider* DocumentSession::document() const { return document_.get(); }

std::wstring DocumentSession::targetLanguage() const {
    return document_ ? document_->targetLanguage() : std::wstring();
}

bool DocumentSession::saveDue(const TranslatableContentProvider& document) {
    // Stops at the first edited row. A document with no rows never needs a save.
    for (int32_t row = 0; row < document.rowCount(); ++row) {
        if (document.isTargetEdited(row))
            return true;
    }
    return false;
}

bool DocumentSession::saveDue() const { return document_ && saveDue(*document_); }

DocumentSession::Question DocumentSession::questionBeforeLeaving() const {
    Question question;
    if (saveDue()) {
        question.key = L"AskSaveDocument";
        question.type = kSaveQuestionType;
    }
    return question;
}

bool DocumentSession::settle() {
    if (!document_)
        return true;
    // Typing is confirmed before the question is asked, so text that was typed but not confirmed
    // counts as an edit.
    run(steps_.confirmTyping);
    const Question question = questionBeforeLeaving();
    if (!question.key)
        return true;
    const int answer = message(question.key, question.type);
    // The answer, together with save as a step that has not run yet, goes to
    // goOnAfterSaveQuestion, which decides whether the caller may go on.
    return goOnAfterSaveQuestion(answer, [this] { return save(); });
}

DocumentSession::OpenResult DocumentSession::open(const std::wstring& path) {
    // A path that names no document leaves the open one where it is.
    if (!isDocumentKind(pathKindOf(path)))
        return OpenResult::NotADocument;
    if (!settle())
        return OpenResult::Kept;
    // The old document goes before the new one is read. Because of this order, a failed read
    // leaves no document open.
    close();
    std::unique_ptr<TranslatableContentProvider> opened = openTranslatableDocument(path);
    if (!opened || opened->failed()) {
        // An XLIFF 2 document is read well enough to know it: say so, and what can be opened.
        const wchar_t* key = opened && opened->isXliff2() ? L"Xliff2Document" : L"ErrorOpeningFile";
        opened.reset();
        message(key, MB_ICONERROR);
        return OpenResult::Unreadable;
    }
    if (opened->rowCount() == 0) {
        // Read without a fault but with nothing to translate: an empty view would look like a
        // document that lost its units.
        opened.reset();
        message(L"NoUnitsInDocument", MB_ICONERROR);
        return OpenResult::Unreadable;
    }
    document_ = std::move(opened);
    return OpenResult::Opened;
}

SaveOutcome DocumentSession::save() {
    if (!document_)
        return SaveOutcome::Cancelled;
    // The field's unconfirmed text goes into the rows first, so the save writes it too.
    run(steps_.confirmTyping);
    const bool saved = document_->save();
    // reloaded runs whether or not the save succeeded, so the view shows the document's rows again
    // in both cases.
    run(steps_.reloaded);
    if (!saved) {
        message(L"ErrorWritingFile", MB_ICONERROR);
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

void DocumentSession::close() {
    // letGo runs before the reset, so the view drops its pointer while the document still exists.
    run(steps_.letGo);
    document_.reset();
}

DocumentLookup DocumentSession::lookupOfRow(int32_t row, uint32_t maximum) const {
    Segment source;
    if (!document_ || !document_->getSource(row, source))
        return DocumentLookup();
    return lookupOfSource(source, maximum);
}

int DocumentSession::message(const wchar_t* key, UINT type) const {
    // Without a window to ask, nothing is let go unasked.
    return steps_.message ? steps_.message(key, type) : IDCANCEL;
}
