#include "mcp/dialogapprovals.h"

#include <QCoro/QCoroSignal>

#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace mivel {

QCoro::Task<bool> DialogApprovals::ask(QString title, QString body, std::chrono::seconds timeout)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Mivel"), title);
    box->setObjectName(QLatin1String(kObjectName));
    box->setInformativeText(body);
    QPushButton *allow = box->addButton(QLatin1String(kAllowLabel), QMessageBox::AcceptRole);
    QPushButton *decline = box->addButton(QLatin1String(kDeclineLabel), QMessageBox::RejectRole);
    box->setDefaultButton(decline);
    box->setEscapeButton(decline);
    // Not modal: other windows of the app stay usable while an outside app waits.
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
    box->raise();
    box->activateWindow();
    const auto finished = co_await qCoro(box.get(), &QDialog::finished, std::chrono::milliseconds(timeout));
    const bool approved = finished && box->clickedButton() == allow;
    box->close();
    co_return approved;
}

} // namespace mivel
