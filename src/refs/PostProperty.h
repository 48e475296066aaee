#pragma once

#include "foundation/BasicTypes.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormPost;
}

// The dialog that names a job title.
class TFormPost : public QDialog
{
    Q_OBJECT

public:
    explicit TFormPost(QWidget *parent = nullptr);
    ~TFormPost() override;

    void SetValues(const TPost &Value);
    void GetValues(TPost &Value) const;

private:
    qint64 FHistoryKey = 0; // the stored record shown, 0 for a new one
    std::unique_ptr<Ui::TFormPost> ui;
};

// Shows the job-title dialog for Value; true, and Value.Name set from the
// dialog as typed (an empty name too), when it is closed with OK.
bool PostEdit(TPost &Value);
