#pragma once
// The cross-promotion's composition unit: makes the one QuillobardViewModel that the menu button,
// the offer popup and CrossPromoRemoteConfig share.
#include <memory>

#include "engagement/promo/QuillobardViewModel.h"

namespace td {

class QuillobardInstaller {
public:
    // Makes the model at once, which counts this run.
    explicit QuillobardInstaller(QuillobardViewModelDeps deps);
    QuillobardViewModel& Model() const { return *_model; }

private:
    std::unique_ptr<QuillobardViewModel> _model;
};

}  // namespace td
