/*
 * Ties each cast name to the setting it is shown in, its picture size and the function that draws
 * it, all held in one fixed table. FindCast looks a name up there; several names share a drawing
 * function and differ only in name or size.
 */
#include "sample/pictures/casts.h"

#include <iterator>

namespace sample {

namespace {

// Width by height: the portrait size is taller than wide, the landscape size the reverse.
const QSize kPortrait(768, 1024);
const QSize kLandscape(1024, 768);
const QSize kSquare(900, 900);

// FindCast returns the first entry whose name matches, so a repeated name would leave its later
// entry unreachable.
const CastKind kKinds[] = {
    {"bust", Setting::Table, kPortrait, DrawBust},
    {"head", Setting::Table, kPortrait, DrawHeadCast},
    {"statue", Setting::Table, kPortrait, DrawStatue},
    {"mask", Setting::Wall, kPortrait, DrawMask},
    {"masks", Setting::Wall, kLandscape, DrawMask},
    {"hand", Setting::Table, kPortrait, DrawAnatomy},
    {"foot", Setting::Table, kLandscape, DrawAnatomy},
    {"torso", Setting::Table, kPortrait, DrawAnatomy},
    {"study", Setting::Wall, kSquare, DrawAnatomy},
    {"skull", Setting::Table, kSquare, DrawAnatomy},
    {"medallion", Setting::Wall, kSquare, DrawMedallion},
    {"medallions", Setting::Wall, kLandscape, DrawMedallion},
    {"relief", Setting::Wall, kLandscape, DrawReliefPanel},
    {"panel", Setting::Wall, kSquare, DrawReliefPanel},
    {"capital", Setting::Table, kLandscape, DrawCapital},
    {"vessel", Setting::Table, kPortrait, DrawVessel},
    {"plinth", Setting::Table, kLandscape, DrawVessel},
    {"rosette", Setting::Wall, kSquare, DrawRosette},
    {"band", Setting::Wall, kLandscape, DrawBand},
    {"bracket", Setting::Wall, kPortrait, DrawBand},
    {"leaf", Setting::Wall, kSquare, DrawLeaf},
    {"branch", Setting::Wall, kLandscape, DrawLeaf},
    {"beast", Setting::Table, kLandscape, DrawAnimal},
    {"sitter", Setting::Table, kPortrait, DrawAnimal},
    {"bird", Setting::Table, kPortrait, DrawAnimal},
    {"bull", Setting::Wall, kSquare, DrawAnimal},
    {"nature", Setting::Table, kSquare, DrawNature},
};

}  // namespace

// Linear, exact, case-sensitive comparison. The pointer refers into the static table and stays
// valid for the whole run; an unknown or empty name gives nullptr.
const CastKind* FindCast(const QString& name) {
  for (const CastKind& kind : kKinds) {
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

}  // namespace sample
