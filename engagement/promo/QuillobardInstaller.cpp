/*
 * Builds the model from the moved-in dependencies and owns it.
 */
#include "engagement/promo/QuillobardInstaller.h"

namespace td {

QuillobardInstaller::QuillobardInstaller(QuillobardViewModelDeps deps)
    : _model(std::make_unique<QuillobardViewModel>(std::move(deps))) {}

}  // namespace td
