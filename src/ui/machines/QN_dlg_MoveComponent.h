#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmMoveComponent;
}

// "Move component": fits a component or spare part into another machine, optionally
// logging its removal and installation as service records.
class TfrmMoveComponent : public QDialog {
    Q_OBJECT

public:
    explicit TfrmMoveComponent(QWidget* parent = nullptr);
    ~TfrmMoveComponent() override;

    void FormCreate();
    // Lists every machine but the one the part comes from (-1: a spare part), by name.
    void listDestinations(int partKey, int sourceKey);
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnNewComputerClick();

private:
    void readDestinations();

    std::unique_ptr<Ui::TfrmMoveComponent> ui;
    int m_partKey = -1;
    int m_sourceKey = -1;
};

// Empty while the component is where it was shown (machine -1: on the spare-parts shelf);
// otherwise says in words where another user has put it since, or that it was deleted.
QString componentMovedSinceShown(int component, int machine);

// Shows the move dialog for a part and the machine it comes from (-1 for a spare part);
// returns the dialog's result.
int ShowMoveComponentDialog(QWidget* parent, int partKey, int sourceKey);
