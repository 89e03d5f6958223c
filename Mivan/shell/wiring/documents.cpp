#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The life page's documents and the house's upkeep, over the documents area.
void RootAreas::wireDocuments(const RootParts &p, Building &b)
{
    std::unique_ptr<DocumentsArea> &documents = b.documents;
    // The life page's Documents part comes from the documents area.
    if (LifeArea *life = areaPart<LifeArea>(list())) {
        DocumentsArea *area = documents.get();
        LifeArea::RecordsPart records;
        records.view = DocumentsArea::recordsView();
        records.properties = [area](QObject *owner) { return area->recordsProperties(owner); };
        records.prepareEngine = [](QQmlEngine &engine) { DocumentsArea::prepareRecordsEngine(engine); };
        records.reload = [area] { area->reloadRecords(); };
        life->useRecordsPart(std::move(records));
    }
    // A tool that changed the documents (on any thread) refreshes the sections on the main thread,
    // unless the area is gone by then.
    documents->whenChanged([area = documents.get()] {
        QMetaObject::invokeMethod(area->context(), [area] { area->reloadRecords(); }, Qt::QueuedConnection);
    });
    // The home page's household cards: the upkeep jobs of the documents area, the orders of the
    // paperwork area.
    if (HomeArea *home = areaPart<HomeArea>(list())) {
        HouseholdSources household;
        UpkeepStore *upkeepStore = &documents->upkeep();
        household.upkeep = [upkeepStore] { return upkeepStore->items(); };
        household.follow = [upkeepStore](const upkeep::Template &job, const QDateTime &now) { return upkeepStore->follow(job, now); };
        household.markDone = [upkeepStore](const QUuid &id, const QDateTime &now) { return upkeepStore->markDone(id, now); };
        household.region = [area = documents.get()] { return area->region(); };
        if (PaperworkArea *paperwork = areaPart<PaperworkArea>(list())) {
            Orders *orders = &paperwork->orders();
            household.comingUp = [orders](const QDateTime &now) { return orders->comingUp(now); };
            household.arrivingToday = [orders](const QDateTime &now) { return orders->arrivingToday(now); };
        }
        // Parcels come to the door only while the life feature Orders is on.
        if (LifeArea *life = areaPart<LifeArea>(list()))
            household.ordersOn = [settings = &life->lifeSettings()] { return settings->isOn(LifeFeature::Orders); };
        home->useHousehold(std::move(household));
    }
    measured(std::move(documents));
}

} // namespace mivel
