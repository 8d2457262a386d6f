#pragma once
// What the split and the merge dialog share around a run: refusing an entry, the texts of the
// language file, the start of a worker, the cancel question, the table from a worker's result
// to its message and the next state, and the return to the ready state.

#include "chips/ReadableFile.h"
#include "chips/WorkerRun.h"
#include "controls/CPercentProgressCtrl.h"
#include "dialogs/CProgressLine.h"
#include "framework/core/CFileException.h"
#include "framework/ui/CDialog.h"
#include "lang/CIniReader.h"

#include <functional>
#include <initializer_list>
#include <vector>

class CTransferDlg : public CDialog {
public:
    // One kind of run: its worker and the string-table texts that speak of it.
    struct TRANSFERKIND {
        WORKERKIND& worker;                // its state word, start, alive flag and failure note
        UINT nIDConfirmCancel;             // the Yes/No question while a run goes on
        UINT nIDFinished;                  // TR_FINISHED: this box, then the dialog ends
        UINT nIDCanceled;                  // TR_CANCELED: this box (error icon), then ready
        UINT nIDOpenFailed;                // TR_OPEN_FAILED: likewise
        UINT nIDIoFailed;                  // TR_IO_FAILED: this text with the failure, likewise
        // What to add to a cancel or failure box, from the worker's note, or null.
        CString (*pfnAfterFailure)(const WORKERKIND& worker);
    };

protected:
    // pTexts is the loaded language file, or null when none is loaded (the template texts stay).
    CTransferDlg(UINT nIDTemplate, const TRANSFERKIND& kind, CIniReader* pTexts, CWnd* pParent);

    // The bar and the inputs that a run disables, in the order it disables them. Called from
    // OnInitDialog, once the controls are bound.
    void SetRunControls(CPercentProgressCtrl* pBar, std::initializer_list<CWnd*> inputs);

    BOOL IsLanguageLoaded() const { return m_pTexts != nullptr; }
    // A window whose text comes from the language file, and its key there.
    struct LANGTEXT {
        CWnd* pWnd;
        LPCTSTR pszKey;
    };
    // Gives each window the text of its key in strSection, in the order listed; nothing when no
    // language is loaded, so the template's texts stay.
    void ApplyLanguageTexts(const CString& strSection, std::initializer_list<LANGTEXT> texts);
    // The text of a key of the language file; empty when none is loaded or the key is missing.
    CString LanguageText(const CString& strSection, const CString& strKey);
    // Shows the background double-click's greeting: the language file's, or strDefault.
    void ShowGreeting(const CString& strKey, const CString& strDefault);

    // A refused entry: the message, then the focus on the field concerned.
    void Refuse(UINT nIDPrompt, int nIDFocus);
    void Refuse(const CString& strText, int nIDFocus);
    // A path that does not fit the worker's input.
    void RefusePathTooLong(const CString& strPath, int nIDFocus);
    // A folder, FIFO or device where a file to read was expected.
    void RefuseNotRegular(const CString& strPath, int nIDFocus);
    // A file that would not open, reported as the framework reports a file exception.
    void ReportFileError(const CFileException& e);
    // Checks a file the run will read: FALSE, having said why (focus to nIDFocus for a file that
    // is not a regular one), when it is not a regular file that opens. What was found of it (its
    // size, mode and name) goes to *pFile.
    BOOL CheckFileToRead(const CString& strPath, int nIDFocus, READABLEFILE* pFile = nullptr);

    // The pickers of both dialogs: the file-open dialog with one filter entry into edit, and the
    // folder browser into the destination field.
    void PickFile(LPCTSTR pszFilter, CWnd& edit);
    void OnBrowseFolder();

    // The question before a run replaces what has one of its output names: TRUE only on Yes. No is
    // the default, since the name was derived, not chosen.
    BOOL AskReplace(const CString& strPath);

    // Before any input of a run is written: FALSE, having said so, when the worker of an earlier
    // run still lives (it may still read the inputs and store into the state word).
    BOOL RefuseWhileWorkerAlive();
    // What a run moves: nBytes in nBlockTotal blocks, nChips chips of nBlocksPerChip blocks.
    struct RUNSIZE {
        ULONGLONG nBytes;
        UINT nBlockTotal;
        UINT nChips;
        UINT nBlocksPerChip;
    };
    // The next run's bytes are hashed as well, and hashed tells how many so far (a
    // CChipSetHasher's GetHashed, or a CDigestCheck's). The progress line and the caption's
    // percentage of that run then show the slower of the copy and the hashing, redrawn from a
    // timer also after the copy's last message; the bar keeps following the copy. Called before
    // StartRun, for that one run; hashed is called on this thread until the run's line ends
    // (EndProgressLine), so what it reads must live that long or be checked by it.
    void SetHashProgress(std::function<ULONGLONG()> hashed);
    // Shows the bar with its range in blocks, disables the inputs and starts the worker. A worker
    // that cannot start is reported and the dialog is ready again: FALSE.
    BOOL StartRun(const RUNSIZE& size);
    // The worker's done message, by its result code.
    LRESULT OnRunDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnRunProgress(WPARAM wParam, LPARAM lParam);
    // Back to the ready state after a run that did not finish: inputs enabled, the bar idle.
    void RestoreForAnotherAttempt();
    // The progress line, the caption's percentage and the launcher's progress go: the run has
    // ended. A run that took long and ends while the dialog is not the active window is also
    // told in a desktop notification of strText.
    void EndProgressLine(const CString& strText = CString());

    // While a run goes on, Close, Esc and the close box only ask the cancel question; while a
    // worker still lives after a cancel, the dialog stays and says why.
    void OnCancel() override;
    void OnClose();
    // TRUE when the request to close was answered here and the dialog stays.
    virtual BOOL KeepOpenForWorker();
    // Redraws the line of a run that follows a hashing, while no progress message comes.
    void OnTimer(UINT_PTR nIDEvent);

    DECLARE_MESSAGE_MAP()

private:
    // The line and the caption for nBlocks blocks copied, when the line has a new text.
    void ShowProgressLine(UINT nBlocks);

    const TRANSFERKIND& m_kind;
    CIniReader* m_pTexts;
    CPercentProgressCtrl* m_pBar = nullptr;
    std::vector<CWnd*> m_inputs;
    CProgressLine m_line;
    std::function<ULONGLONG()> m_hashProgress;  // for the next run, until StartRun takes it
    UINT m_nBlocksCopied = 0;                   // of the latest progress message
    CString m_strCaption;  // the caption without the percentage, while a run shows one
    CProgressLine::Clock::time_point m_tRunStart;
};
