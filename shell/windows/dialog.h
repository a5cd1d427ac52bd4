// The framework's dialog: a modal dialog built from a template in the program's
// resources, with a window procedure that can be overridden, data exchange between the
// controls and the object's values in both directions, and the OK and Cancel defaults.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bw::windows {

// One pass of data exchange. Loading writes values into the controls; saving reads the
// controls back with validation. The first failure shows its message, puts the focus on
// the failing control and turns every later step of the same pass into nothing.
class DataExchange {
public:
    DataExchange(HWND dialog, bool saveAndValidate) : dialog_(dialog), saving_(saveAndValidate) {}

    bool saving() const { return saving_; }
    bool failed() const { return failed_; }

    // Integer text with the range check minimum..maximum.
    void integerText(int controlId, int32_t& value, int32_t minimum, int32_t maximum);
    void text(int controlId, std::string& value);
    // Check box state as 0 or 1 (an indeterminate box reads as 2).
    void checkBox(int controlId, int32_t& value);
    // The control's window, whichever the direction.
    void control(int controlId, HWND& bound);

private:
    bool begin(int controlId, HWND& item);
    void fail(HWND item, const std::string& message);

    HWND dialog_;
    bool saving_;
    bool failed_ = false;
};

// The application title, used as the caption of the framework's own messages.
std::wstring applicationTitle();

class Dialog {
public:
    Dialog(int templateId, HWND parent) : templateId_(templateId), parent_(parent) {}
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Runs the dialog until endDialog: IDOK, IDCANCEL, or -1 when it could not be created.
    INT_PTR doModal();

    HWND hwnd() const { return hwnd_; }
    // A control of the dialog, or null when the template has none with that id.
    HWND item(int controlId) const { return hwnd_ ? GetDlgItem(hwnd_, controlId) : nullptr; }

protected:
    // Every message of the dialog window, from WM_INITDIALOG on. The default routes
    // WM_INITDIALOG and the OK and Cancel commands and passes the rest on.
    virtual LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The system's dialog processing.
    LRESULT defaultProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Loads the values into the controls; true gives the focus to the first control.
    virtual bool onInitDialog();
    virtual void doDataExchange(DataExchange&) {}
    // Sees each message of the modal loop before it is dispatched; true swallows it.
    virtual bool preTranslateMessage(MSG&) { return false; }
    // Reads the controls with validation and ends with IDOK only when that succeeds.
    virtual void onOK();
    // Ends with IDCANCEL without reading the controls.
    virtual void onCancel();

    // false: values to controls; true: controls to values with validation. True on success.
    bool updateData(bool saveAndValidate);
    void endDialog(INT_PTR result);

private:
    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void attach(HWND hwnd);
    INT_PTR runModalLoop();
    static bool preTranslateInRunningDialogs(MSG& message);

    int templateId_;
    HWND parent_;
    HWND hwnd_ = nullptr;
    WNDPROC systemProc_ = nullptr;
    bool ended_ = false;
    INT_PTR result_ = IDCANCEL;

    // The dialogs whose modal loops are running, innermost last: a key in a nested
    // dialog is also seen by the dialogs it runs inside.
    static std::vector<Dialog*> running_;
};

}  // namespace bw::windows
