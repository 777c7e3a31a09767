#pragma once

#include <QStringList>

#include "core/Money.h"
#include "templates/ReportCatalogue.h"
#include "templates/TemplateEditor.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace orvex {

class MoneyEdit;

// "Редактор меню лікування": the treatment menu (lik.mns); a leaf's payload is the description
// written into the visit, its report entries (f39 codes, some counted in labour units) and the price
// for one tooth in kopecks.
class TLMenuEditForm : public TemplateEditor {
    Q_OBJECT
public:
    explicit TLMenuEditForm(Context& ctx, QWidget* parent = nullptr);

    bool Edit();

    // The report-entry operations behind the buttons; they act on the current node.
    void AddEntry();      // "Додати"
    void ReplaceEntry();  // "Замінити": the entry of the selected grid row
    void RemoveEntry();   // the grid's "Видалити"
    void ChooseCode(int index);  // either selector moved to catalogue position `index`

    struct Ui {
        QPlainTextEdit* description = nullptr;
        QLabel* priceLabel = nullptr;
        MoneyEdit* price = nullptr;
        QLabel* priceUnit = nullptr;
        QComboBox* items = nullptr;   // f39 names
        QComboBox* fields = nullptr;  // f39 forms
        QTableWidget* entries = nullptr;
        QPushButton* addEntryButton = nullptr;
        QPushButton* replaceEntryButton = nullptr;
        QPushButton* removeEntryButton = nullptr;
    } ui;

protected:
    QString NewCaption() const override { return QStringLiteral("Нове лікування"); }
    QString NewPayload(bool child) const override;
    void ShowPayload(const Node& node) override;
    void CaptionChanged(Node& node) override;
    bool MaySave() override;

private:
    TreatmentTemplate Current() const;
    void Store(const TreatmentTemplate& treatment);
    void ShowEntries(const TreatmentTemplate& treatment);
    void UpdateEntryButtons();
    void DescriptionEdited();
    void PriceEdited(Money amount);
    std::optional<QString> AskEntry();  // the entry of the chosen code, with its labour units

    ReportCatalogue m_catalogue;
    bool m_showing = false;
};

}  // namespace orvex
