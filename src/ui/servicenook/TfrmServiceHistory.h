#pragma once

#include "ui/servicenook/ServiceHistoryModel.h"

#include <QMainWindow>
#include <memory>

class FormPlacement;
class QTimer;

namespace Ui {
class TfrmServiceHistory;
}

// The service history: every service log of the inventory, open and completed, newest
// first, narrowed by typed text, by whether the servicing is completed and by a range of
// service dates, with the selected log's details below the list.
class TfrmServiceHistory : public QMainWindow {
    Q_OBJECT

public:
    // The context number of the window's help topic.
    static constexpr int kHelpContext = 300;
    // How long typing pauses before the list follows the text, in milliseconds.
    static constexpr int kFindDelay = 300;

    explicit TfrmServiceHistory(QWidget* parent = nullptr);
    ~TfrmServiceHistory() override;

    // Creation: lists the service logs of the opened inventory. Raises, in words, when
    // they cannot be read.
    void FormCreate();

    // Handlers.
    void ebFindChange(); // typing: the list follows once typing pauses
    void ebFindReturnPressed(); // Enter: at once
    void cboShowChange();
    void deDateChange();
    void deDateInvalid(const QString& text); // a text that is not a date was left in a date box
    void actRefreshClick();
    void actHelpClick();
    void actContentsClick();
    void actCloseClick();
    void grdServiceLogsDblClick(); // also Enter in the list

    // Lists the logs of the filter the controls show, the first one selected.
    void applyFilter();
    // The filter the controls show; a date box holding text that is not a date keeps the
    // bound last listed.
    ServiceLogFilter currentFilter() const;

    ServiceHistoryModel* model() const { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the selected log in the details, or nothing when none is selected.
    void showCurrentLog();
    void selectRow(int row);
    void showCount();

    std::unique_ptr<Ui::TfrmServiceHistory> ui;
    ServiceHistoryModel* m_model;
    QTimer* m_findDelay;
    FormPlacement* m_placement;
};
