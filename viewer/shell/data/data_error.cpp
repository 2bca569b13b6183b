/*
 * Builds the Spanish texts that DataError carries, each quoting the file or table name unchanged
 * inside single quotes.
 */
#include "viewer/shell/data/data_error.h"

namespace viewer {

std::string FileNotFoundMessage(const std::string& file) {
  return "No se encuentra el archivo '" + file + "'.";
}

std::string UnrecognizedFormatMessage(const std::string& file) {
  return "Formato de base de datos '" + file + "' no reconocido.";
}

// The Access reader uses this one message for every kind of damage it finds.
std::string DamagedFileMessage(const std::string& file) {
  return "No se puede abrir la base de datos '" + file +
         "'. Puede no ser una base de datos que la aplicación reconozca o el archivo puede "
         "estar dañado.";
}

std::string TableNotFoundMessage(const std::string& table) {
  return "No se encuentra la tabla o consulta de entrada '" + table +
         "'. Asegúrese de que existe y de que su nombre está escrito correctamente.";
}

}  // namespace viewer
