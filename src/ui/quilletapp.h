#pragma once

#include "appcontext.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace orvanel {

class Navigator;
class PictureCache;
class SetupWindow;
class SwitchInput;

// The root of the user interface: the window, its navigation stack with the route table, and
// the initial route.
class QuilletApp final : public QWidget
{
    Q_OBJECT
public:
    explicit QuilletApp(const AppContext &app, QWidget *parent = nullptr);
    ~QuilletApp() override;

    [[nodiscard]] Navigator &navigator() const { return *_navigator; }

    // Opens the caregiver's set-up window (Ctrl+,), or brings it up if it is open. The scan
    // pauses while it is open; Save applies the set-up at once. None without a set-up file.
    SetupWindow *openSetup();
    [[nodiscard]] SetupWindow *setupWindow() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    const AppContext &_app;
    std::unique_ptr<PictureCache> _pictures;
    Navigator *_navigator;
    SwitchInput *_switches;
    QPointer<SetupWindow> _setupWindow;
    bool _shownOnce = false;
};

} // namespace orvanel
