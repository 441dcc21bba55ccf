#pragma once

#include "appcontext.h"

#include <QWidget>

#include <memory>

namespace orvanel {

class Navigator;
class PictureCache;

// The root of the user interface: the window, its navigation stack with the route table, and
// the initial route.
class QuilletApp final : public QWidget
{
    Q_OBJECT
public:
    explicit QuilletApp(const AppContext &app, QWidget *parent = nullptr);
    ~QuilletApp() override;

    [[nodiscard]] Navigator &navigator() const { return *_navigator; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    const AppContext &_app;
    std::unique_ptr<PictureCache> _pictures;
    Navigator *_navigator;
    bool _shownOnce = false;
};

} // namespace orvanel
