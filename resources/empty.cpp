// Stands in while no picture is drawn yet.
