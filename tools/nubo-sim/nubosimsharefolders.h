#pragma once

#include "nuboipc/nuboipcrecords.h"

#include <QString>
#include <QStringList>

#include "nubo_types.h"

class NuboSimModel;

// The share-folder requests of the cloud process, answered from the model: creating a share
// folder, uploading a local file into a folder, copying a cloud file into one, and the notices
// the cloud process shows, which are only written down here.
namespace nubosimfolders {

// Answers the generic request when it is one of these; false for any other method.
bool answerGeneric(
    NuboSimModel *model, const orvix::nubo::NuboIpcArg &arg, NuboIpcResult *result, QString *note);
CreateFileResult createFile(
    NuboSimModel *model, const orvix::nubo::CreateFileArg &arg, QString *note);
// "name (id): child, child" of the share folder of that link group; empty when there is none.
QString folderContents(NuboSimModel *model, const QString &linkGroupId);

} // namespace nubosimfolders
