#pragma once
// The application object: brings Qt up, creates and owns the forms, runs the event loop until
// the main form closes, and shows whatever an event handler lets escape. A program's entry is
//
//     int main(int argc, char* argv[]) {
//         Application.Initialize(argc, argv);
//         Application.CreateForm(Form1);
//         Application.Run();
//         return 0;
//     }

#include "toolkit/forms/tform.h"

#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class QApplication;

namespace toolkit {

class Translations;

class TApplication {
public:
    // Shows an error to the user: the error box's title and text.
    using ErrorDisplay = std::function<void(const QString& title, const QString& text)>;

    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // getters:
    // The program file's name made a title (see ApplicationTitle); also Qt's application name.
    // Empty while there is no Qt application.
    QString Title() const;
    // The first form created, until Run() has destroyed the forms.
    TForm* MainForm() const { return m_mainForm; }

    // setters:
    // Replaces the error display, a critical message box with one OK button by default; an
    // empty function restores the default.
    void SetErrorDisplay(ErrorDisplay display);

    // actions:
    // Creates the Qt application. Unless the command line or QT_QPA_PLATFORM names a platform,
    // picks one by ChosenPlatform() (X11 wherever DISPLAY is set, so that a window opens where
    // it asks to, also under a Wayland session). Where the platform cannot start (no such plugin,
    // one that does not load, a display that cannot be opened or does not answer within
    // kDisplayTimeout once asked), prints one line saying why to stderr and exits with status 1
    // (Qt itself would abort with a core dump, or wait for ever). Qt removes the options it
    // understands from argc and argv. The resource :/icons/MAINICON.ico, where the program has one,
    // becomes the icon of the application and of every window, together with the images of
    // other sizes in :/icons/MAINICON_<size>.png. With SystemLanguage the windows' own
    // texts and Qt's follow the system's locale (see Translations); with English they stay in
    // English, and so do the system's error texts (strerror), as a tool run from scripts needs.
    enum class Texts { SystemLanguage, English };
    void Initialize(int& argc, char** argv, Texts texts = Texts::SystemLanguage);
    // Creates a form of class T, owned by the application. `reference` is set before T's
    // constructor runs, so the form's own code can use it; if the constructor throws,
    // `reference` is emptied again and the exception passes on. The first form created becomes
    // the main form.
    template <class T> void CreateForm(T*& reference);
    // Shows the main form in its normal state and runs the event loop until the main form is
    // closed or Terminate() is called, then destroys the forms the application owns and the Qt
    // application that Initialize() created (Initialize() may then start a new one). Without a
    // main form it only does the clean-up.
    void Run();
    // Ends the event loop that Run() runs; called before Run(), makes Run() return as soon as it
    // has shown the main form.
    void Terminate();
    // Shows an exception caught by a handler through the error display, after restoring the
    // floating-point environment, so that the next computation runs as on a fresh start. Never
    // throws.
    void HandleException(std::exception_ptr error);
    // Shows `message` through the error display: title Title(), text ExceptionText(message).
    void ShowException(const QString& message);

private:
    QObject* Owner() const;
    void AddForm(TForm* form);
    void DestroyForms();

    std::unique_ptr<QApplication> m_core;
    std::unique_ptr<Translations> m_translations;
    // Qt keeps references to the argument count and vector: they live here.
    int m_argc = 0;
    std::vector<char*> m_argv;
    std::vector<QPointer<TForm>> m_forms;
    QPointer<TForm> m_mainForm;
    ErrorDisplay m_errorDisplay;
    bool m_terminated = false;
};

// The program's one application object.
extern TApplication Application;

template <class T> void TApplication::CreateForm(T*& reference) {
    static_assert(std::is_base_of_v<TForm, T>, "CreateForm creates forms");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    // Raw storage first, so that the reference can point at the form while it is constructed;
    // `delete` on the finished form frees it as it frees any `new T`.
    void* storage = ::operator new(sizeof(T));
    reference = static_cast<T*>(storage);
    try {
        reference = ::new (storage) T(Owner());
    } catch (...) {
        reference = nullptr;
        ::operator delete(storage);
        throw;
    }
    AddForm(reference);
}

} // namespace toolkit
